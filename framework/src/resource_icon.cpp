/*
 * Builds a Qt icon from PNG pictures of several sizes and puts off decoding each until a pixmap
 * needs it. A request picks the best picture by its size, decodes it once and leaves the scaling
 * and the modes to an ordinary QIcon holding just that picture. Size queries work without
 * decoding. A picture that fails to decode is marked and the choice is made again among the rest.
 */
#include "resource_icon.h"

#include <QByteArray>
#include <QIconEngine>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace {

class ResourceIconEngine final : public QIconEngine {
public:
    struct Picture {
        QSize size;
        QByteArray png;    // a copy: the icon may outlive the resource library it came from
        QIcon decoded;     // made on first use
        bool bBad = false; // the data did not decode: the picture is passed over
    };

    explicit ResourceIconEngine(std::vector<Picture> pictures) : m_pictures(std::move(pictures)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QIcon* icon = Decoded(size);
        return icon ? icon->pixmap(size, mode, state) : QPixmap();
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // rect is in logical units, so the pixmap is requested in device pixels: at a ratio of 2,
        // a 16x16 rect asks for 32x32.
        const qreal dpr = painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * dpr, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const Picture* p = Best(size);
        if (!p)
            return {};
        QSize actual = p->size;
        // Pictures are only ever reduced, never enlarged: a 48x32 picture asked for at 24x24
        // reports 24x16.
        if (!actual.isNull() && (actual.width() > size.width() || actual.height() > size.height()))
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }
    // The pictures are the icon's normal, "off" pictures; other modes are made from them.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (const Picture& p : m_pictures)
                if (!p.bBad)
                    sizes.push_back(p.size);
        return sizes;
    }
    // The PNG bytes and decoded icons are implicitly shared by Qt, so a clone does not duplicate
    // them, and it keeps what was already decoded or marked bad.
    QIconEngine* clone() const override { return new ResourceIconEngine(m_pictures); }
    QString key() const override { return QStringLiteral("AfxResourceIcon"); }

private:
    // The picture Qt's own icons take for a size: the smallest that covers it, else the largest (of equal
    // ones the last).
    const Picture* Best(const QSize& size) const {
        const qint64 wanted = qint64(size.width()) * size.height();
        const Picture* best = nullptr;
        for (const Picture& p : m_pictures) {
            if (p.bBad)
                continue;
            if (!best) {
                best = &p;
                continue;
            }
            const qint64 a = qint64(p.size.width()) * p.size.height();
            const qint64 b = qint64(best->size.width()) * best->size.height();
            // Sizes are compared by area. With 16x16, 32x32 and 48x48 and 24x24 wanted (576),
            // 32x32 replaces 16x16 because 256 is too small, then stays because 1024 already
            // covers 576.
            const qint64 chosen = std::min(a, b) >= wanted ? std::min(a, b) : std::max(a, b);
            if (chosen == a)
                best = &p;
        }
        return best;
    }
    const QIcon* Decoded(const QSize& size) {
        // The loop ends because each failed round marks one more picture bad, and Best passes over
        // those.
        while (const Picture* best = Best(size)) {
            auto* p = const_cast<Picture*>(best);
            if (!p->decoded.isNull())
                return &p->decoded;
            QImage image;
            if (image.loadFromData(p->png, "PNG") && !image.isNull()) {
                // The decoded size replaces the declared one, so later choices and size queries go
                // by the real picture.
                p->size = image.size();
                p->decoded.addPixmap(QPixmap::fromImage(image));
                return &p->decoded;
            }
            p->bBad = true;
        }
        return nullptr;
    }

    std::vector<Picture> m_pictures;
};

} // namespace

// Entries without data or with a size that is not positive are dropped; if none remain, the result
// is a null icon.
QIcon AfxResourceIcon(const std::vector<ImageResource>& pictures) {
    std::vector<ResourceIconEngine::Picture> kept;
    for (const ImageResource& r : pictures)
        if (r.png && r.pngSize > 0 && r.width > 0 && r.height > 0)
            kept.push_back({QSize(r.width, r.height),
                            QByteArray(reinterpret_cast<const char*>(r.png), qsizetype(r.pngSize)), QIcon(), false});
    if (kept.empty())
        return QIcon();
    // The QIcon takes ownership of the engine.
    return QIcon(new ResourceIconEngine(std::move(kept)));
}
