// A frame's icon from its icon resource draws every size and mode as an icon made of all its pictures does.
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "framework_fixture.h"
#include "resource_templates.h"

// Compares the icon a main frame gets from its resource with a reference QIcon built here from
// every decoded picture of icon resource 1. Both must agree in the sizes they offer, in the pixels
// they return for each size and mode, and when painted into a rectangle. A second test checks
// which picture sizes an image list offers at scale one.
class FrameIconTest : public FrameworkTest {};

TEST_F(FrameIconTest, TheFrameIconDrawsEverySizeAndModeAsItsDecodedPicturesDo) {
    std::vector<ImageResource> pictures;
    ASSERT_TRUE(LoadIconResource(m_hRes, 1, pictures));
    // The cases below, such as 24 lying between two pictures, depend on the sizes in this
    // resource.
    ASSERT_EQ(pictures.size(), 3u);
    QIcon reference;
    for (const ImageResource& p : pictures) {
        QImage image;
        ASSERT_TRUE(image.loadFromData(p.png, int(p.pngSize), "PNG"));
        reference.addPixmap(QPixmap::fromImage(image));
    }
    CMDIFrameWnd* main = MakeMainFrame();
    const QIcon icon = main->GetWidget()->windowIcon();
    EXPECT_EQ(icon.availableSizes(), reference.availableSizes());

    struct Case {
        const char* name;
        QSize size;
        QIcon::Mode mode;
    };
    const Case cases[] = {
        {"a picture's own size", {32, 32}, QIcon::Normal},
        {"between two pictures: the larger one, scaled down", {24, 24}, QIcon::Normal},
        {"below the smallest picture", {8, 8}, QIcon::Normal},
        {"above the largest picture: not scaled up", {64, 64}, QIcon::Normal},
        {"not square", {40, 20}, QIcon::Normal},
        {"disabled", {16, 16}, QIcon::Disabled},
        {"selected, between two pictures", {20, 20}, QIcon::Selected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(icon.actualSize(c.size, c.mode), reference.actualSize(c.size, c.mode));
        EXPECT_EQ(icon.pixmap(c.size, c.mode).toImage(), reference.pixmap(c.size, c.mode).toImage());
    }

    // Painted into a rectangle, as a title bar paints it.
    QImage drawn[2];
    const QIcon* icons[2] = {&icon, &reference};
    for (int k = 0; k < 2; ++k) {
        drawn[k] = QImage(40, 40, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so without the fill the pixels outside the painted
        // rectangle could differ between the two images.
        drawn[k].fill(Qt::white);
        QPainter painter(&drawn[k]);
        icons[k]->paint(&painter, QRect(4, 6, 28, 28));
    }
    EXPECT_EQ(drawn[0], drawn[1]);
}

TEST_F(FrameIconTest, AtScaleOneAnImageListReadsOnlyItsSmallPictures) {
    // The expected sizes hold only for a screen at scale one, so a denser one stops the test here.
    ASSERT_LT(qGuiApp->devicePixelRatio(), 1.5);
    CImageList images;
    ASSERT_TRUE(images.Create(1, 16, 0, CLR_NONE, 2));
    ASSERT_EQ(images.GetImageCount(), 2);
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(images.Icon(n).availableSizes(), QList<QSize>{QSize(16, 16)}) << n;
}
