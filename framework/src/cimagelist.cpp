/*
 * Cuts a PNG strip into icons of equal width and hands them out by index. Create loads a bitmap
 * resource, replaces the old list with a fresh one and passes the strip to AddStrip, which appends
 * the icons; called directly, AddStrip adds to what the list already holds. The storage behind m_p
 * is made when first needed, so the reading methods take a missing one as an empty list.
 */
#include "cimagelist.h"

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

int CImageList::AddStrip(const unsigned char* png, size_t size, int cx, BOOL bTransparent, COLORREF crMask) {
    QImage image;
    if (!png || !image.loadFromData(png, int(size), "PNG"))
        return -1;
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (bTransparent) {
        // COLORREF keeps red in its low byte while QRgb keeps blue there, so the channels are
        // repacked before comparing. The comparison masks out alpha: a pixel matches by colour
        // alone.
        QRgb key = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF))
                    line[x] = 0;
        }
    }
    if (!m_p)
        m_p = std::make_unique<Impl>();
    if (cx <= 0)
        cx = image.width();
    // The cell size is one value for the whole list, so the strip added last decides what
    // GetImageSize reports.
    m_p->cx = cx;
    m_p->cy = image.height();
    int first = int(m_p->icons.size());
    // Only whole cells become icons: a strip 70 pixels wide with cx 16 gives four, and the last 6
    // pixels are dropped.
    for (int x = 0; x + cx <= image.width(); x += cx)
        m_p->icons.emplace_back(QPixmap::fromImage(image.copy(x, 0, cx, image.height())));
    return first;
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int, COLORREF crMask) {
    ImageResource res;
    if (!LoadBitmapResource(AfxGetResourceHandle(), nBitmapID, res))
        return FALSE;
    m_p = std::make_unique<Impl>();
    // Without a colour of the caller's, the bitmap's own transparent colour (0xRRGGBB) applies.
    bool transparent = crMask != CLR_NONE || res.hasTransparentColor;
    COLORREF key = crMask != CLR_NONE ? crMask
                                      : RGB(BYTE(res.transparentColor >> 16), BYTE(res.transparentColor >> 8),
                                            BYTE(res.transparentColor));
    return AddStrip(res.png, res.pngSize, cx, transparent, key) >= 0;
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
    if (!m_p || nImage < 0 || nImage >= int(m_p->icons.size()))
        return QIcon();
    return m_p->icons[size_t(nImage)];
}
