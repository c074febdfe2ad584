/*
 * Cuts a PNG strip into pictures of equal width and keeps each as a QIcon found by its index.
 * Create loads the bitmap, MaskOf chooses the transparent colour and AddStrip decodes and cuts. On
 * a scaled screen AddLargePictures then adds double-size versions to the same icons, so it has to
 * run after AddStrip.
 */
#include "cimagelist.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <vector>

#include "resource_templates.h"

struct CImageList::Impl {
    int cx = 0, cy = 0;
    std::vector<QIcon> icons;
};

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

namespace {

// The pixels of a PNG strip, with the key colour made transparent when asked.
bool DecodeStrip(const unsigned char* png, size_t size, BOOL bTransparent, COLORREF crMask, QImage& image) {
    if (!png || !image.loadFromData(png, int(size), "PNG"))
        return false;
    // This format holds one 32-bit value with alpha per pixel, which the loop below relies on.
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (bTransparent) {
        QRgb key = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF))
                    line[x] = 0;
        }
    }
    return true;
}

// Without a colour of the caller's, the bitmap's own transparent colour (0xRRGGBB) applies.
bool MaskOf(const ImageResource& res, COLORREF crMask, COLORREF& key) {
    // COLORREF keeps red in its lowest byte, so the resource's colour is taken apart and rebuilt:
    // 0xFF8000 becomes 0x0080FF.
    key = crMask != CLR_NONE
              ? crMask
              : RGB(BYTE(res.transparentColor >> 16), BYTE(res.transparentColor >> 8), BYTE(res.transparentColor));
    return crMask != CLR_NONE || res.hasTransparentColor;
}

// Whether a screen of the session shows one unit with two or more pixels.
bool ScaledScreen() {
    return qGuiApp && qGuiApp->devicePixelRatio() >= 1.5;
}

} // namespace

int CImageList::AddStrip(const unsigned char* png, size_t size, int cx, BOOL bTransparent, COLORREF crMask) {
    QImage image;
    if (!DecodeStrip(png, size, bTransparent, crMask, image))
        return -1;
    if (!m_p)
        m_p = std::make_unique<Impl>();
    // A width of zero or less makes the whole strip one picture.
    if (cx <= 0)
        cx = image.width();
    m_p->cx = cx;
    m_p->cy = image.height();
    int first = int(m_p->icons.size());
    // A remainder narrower than cx is dropped: a strip 100 wide with cx 16 gives 6 pictures and
    // leaves 4 columns unused.
    for (int x = 0; x + cx <= image.width(); x += cx)
        m_p->icons.emplace_back(QPixmap::fromImage(image.copy(x, 0, cx, image.height())));
    return first;
}

void CImageList::AddLargePictures(UINT nLargeBitmapID, int first) {
    ImageResource res;
    if (!m_p || !LoadBitmapResource(AfxGetResourceHandle(), nLargeBitmapID, res))
        return;
    COLORREF key = 0;
    const bool transparent = MaskOf(res, CLR_NONE, key);
    QImage image;
    if (!DecodeStrip(res.png, res.pngSize, transparent, key, image) || image.height() != 2 * m_p->cy)
        return; // not the same pictures twice as large
    const int cx = 2 * m_p->cx;
    // The loop stops at the end of either the icons or the strip, so a shorter large strip leaves
    // the last icons with their small picture alone.
    for (int i = first, x = 0; i < int(m_p->icons.size()) && x + cx <= image.width(); ++i, x += cx) {
        QPixmap large = QPixmap::fromImage(image.copy(x, 0, cx, image.height()));
        // At a ratio of 2 a picture 32 pixels wide counts as 16 units, so it is the same size as
        // the small one but sharper.
        large.setDevicePixelRatio(2.0);
        m_p->icons[size_t(i)].addPixmap(large);
    }
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int, COLORREF crMask, UINT nLargeBitmapID) {
    ImageResource res;
    if (!LoadBitmapResource(AfxGetResourceHandle(), nBitmapID, res))
        return FALSE;
    // Pictures from an earlier Create are dropped here, but only once the new bitmap has been
    // found.
    m_p = std::make_unique<Impl>();
    COLORREF key = 0;
    const bool transparent = MaskOf(res, crMask, key);
    const int first = AddStrip(res.png, res.pngSize, cx, transparent, key);
    if (first < 0)
        return FALSE;
    // The large pictures cost a read and a decode at start: only a scaled screen pays it.
    if (nLargeBitmapID != 0 && ScaledScreen())
        AddLargePictures(nLargeBitmapID, first);
    return TRUE;
}

int CImageList::GetImageCount() const {
    return m_p ? int(m_p->icons.size()) : 0;
}

BOOL CImageList::GetImageSize(int* pcx, int* pcy) const {
    if (!m_p)
        return FALSE;
    if (pcx)
        *pcx = m_p->cx;
    if (pcy)
        *pcy = m_p->cy;
    return TRUE;
}

QIcon CImageList::Icon(int nImage) const {
    // An index out of range gives an empty icon, so callers need not check it first.
    if (!m_p || nImage < 0 || nImage >= int(m_p->icons.size()))
        return QIcon();
    return m_p->icons[size_t(nImage)];
}
