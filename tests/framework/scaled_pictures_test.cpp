// Pictures on a screen scaled by two: image lists and toolbars show the resource library's drawings twice as
// large where it has them, and the small ones where it has not. This program runs with a scale factor of 2.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QToolBar>
#include <cstdlib>

#include "framework_fixture.h"

namespace {

// The colour in the middle of an icon drawn for a 16-unit square at a device pixel ratio.
QRgb MiddleAt(const QIcon& icon, qreal dpr, QSize* pixels = nullptr) {
    const QImage image = icon.pixmap(QSize(16, 16), dpr).toImage().convertToFormat(QImage::Format_ARGB32);
    if (pixels)
        *pixels = image.size();
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2) | 0xFF000000u;
}

// The colour in the middle of image n of a bitmap strip of the test library.
QRgb StripMiddle(const char* file, int n, int cx) {
    QImage strip(QString(TOLVANE_TEST_DATA "/data/") + file);
    return strip.pixel(n * cx + cx / 2, strip.height() / 2) | 0xFF000000u;
}

class ScaledPicturesTest : public FrameworkTest {};

TEST_F(ScaledPicturesTest, AnImageListShowsTheLargeDrawingWhereTheLibraryHasIt) {
    ASSERT_GE(qGuiApp->devicePixelRatio(), 2.0) << "this program runs on a screen scaled by two";
    CImageList withLarge, withoutLarge, noneAsked;
    ASSERT_TRUE(withLarge.Create(1, 16, 0, CLR_NONE, 2));
    ASSERT_TRUE(withoutLarge.Create(1, 16, 0, CLR_NONE, 77)); // the library has no bitmap 77
    ASSERT_TRUE(noneAsked.Create(1, 16, 0, CLR_NONE));
    ASSERT_EQ(withLarge.GetImageCount(), 2);
    int cx = 0, cy = 0;
    ASSERT_TRUE(withLarge.GetImageSize(&cx, &cy));
    EXPECT_EQ(cx, 16) << "the images keep their size in units";
    EXPECT_EQ(cy, 16);
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        QSize pixels;
        EXPECT_EQ(MiddleAt(withLarge.Icon(n), 2.0, &pixels), StripMiddle("buttons_32.png", n, 32));
        EXPECT_EQ(pixels, QSize(32, 32));
        EXPECT_EQ(MiddleAt(withLarge.Icon(n), 1.0), StripMiddle("buttons.png", n, 16)) << "a window at scale 1";
        for (const CImageList* small : {&withoutLarge, &noneAsked})
            EXPECT_EQ(MiddleAt(small->Icon(n), 2.0), StripMiddle("buttons.png", n, 16)) << "today's pictures";
    }
}

TEST_F(ScaledPicturesTest, AToolbarShowsItsLargeDrawing) {
    CMDIFrameWnd* main = MakeMainFrame();
    CToolBar bar;
    ASSERT_TRUE(bar.Create(main));
    ASSERT_TRUE(bar.LoadToolBar(1, 2));
    QToolBar* widget = qobject_cast<QToolBar*>(bar.GetWidget());
    ASSERT_NE(widget, nullptr);
    int n = 0;
    for (QAction* a : widget->actions()) {
        if (a->isSeparator())
            continue;
        EXPECT_EQ(MiddleAt(a->icon(), 2.0), StripMiddle("buttons_32.png", n, 32)) << n;
        ++n;
    }
    EXPECT_EQ(n, 2);
}

TEST_F(ScaledPicturesTest, ADragCursorShowsItsLargeDrawingWhereTheLibraryHasIt) {
    struct Case {
        UINT nLargeID;
        QSize pixels;
        const char* what;
    } cases[] = {
        {6, {32, 32}, "the large drawing, two pixels a unit"},
        {7, {16, 16}, "a large drawing of the wrong size is not taken"},
        {77, {16, 16}, "the library has no cursor 77"},
        {0, {16, 16}, "no large drawing asked for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HCURSOR h = m_pApp->LoadCursor(5, c.nLargeID);
        ASSERT_NE(h, nullptr);
        SetCursor(h);
        const QCursor* shown = QApplication::overrideCursor();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->pixmap().size(), c.pixels);
        EXPECT_EQ(shown->pixmap().deviceIndependentSize().toSize(), QSize(16, 16)) << "the same size in units";
        EXPECT_EQ(shown->hotSpot(), QPoint(3, 4)) << "the small drawing's hot spot";
        SetCursor(LoadStandardCursorHandle(IDC_ARROW));
    }
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_SCALE_FACTOR", "2", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
