// resart: draws the pictures of the resource libraries into a directory, as PNG files:
//   resart <output directory>
// Bitmap 130 (item kinds on pure green, which the tree treats as transparent), the toolbar strip, both again
// drawn twice as large for screens scaled by two, the drag cursors, and the icons as PNG files of every size
// the desktop asks for and as scalable SVG.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>
#include <cstdio>
#include <functional>
#include <vector>

#include "glyphs.h"

namespace {

using Draw = std::function<void(QPainter&)>;

QImage Blank(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void Paint(QImage& img, qreal x, qreal y, qreal scale, const Draw& draw) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(x, y);
    p.scale(scale, scale);
    draw(p);
}

QImage Picture(int size, const Draw& draw) {
    QImage img = Blank(size, size);
    Paint(img, 0, 0, size / 16.0, draw);
    return img;
}

// Puts a picture with an alpha channel on a key colour: pixels mostly covered keep their colour (made opaque),
// the rest become the key colour.
QImage OnKeyColour(const QImage& art, QRgb key) {
    QImage src = art.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            QRgb c = src.pixel(x, y);
            QRgb opaque = qRgb(qRed(c), qGreen(c), qBlue(c));
            if (qAlpha(c) < 110 || opaque == key)
                opaque = qAlpha(c) < 110 ? key : qRgb(1, 254, 1);
            out.setPixel(x, y, opaque);
        }
    return out;
}

QImage Strip(const std::vector<Draw>& draws, int size) {
    QImage img = Blank(size * int(draws.size()), size);
    for (size_t i = 0; i < draws.size(); ++i)
        Paint(img, qreal(i) * size, 0, size / 16.0, draws[i]);
    return img;
}

Draw Both(Draw a, Draw b) {
    return [a, b](QPainter& p) {
        a(p);
        b(p);
    };
}

// The mark of a copying drag: a small boxed plus in the cursor's lower right corner, drawn pixel-exact on
// the 32-pixel cursor and with every pixel doubled on the 64-pixel one.
void CopyMark(QImage& img) {
    QPainter p(&img);
    p.scale(img.width() / 32.0, img.height() / 32.0);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(22, 22, 9, 9);
    p.drawLine(24, 26, 29, 26);
    p.drawLine(24, 27, 29, 27);
    p.drawLine(26, 24, 26, 29);
    p.drawLine(27, 24, 27, 29);
}

// A drag cursor of 32 pixels (or twice that for a scaled screen): the pointer with a badge below and to its
// right.
QImage Cursor(const Draw& badge, bool copy, int size = 32) {
    QImage img = Blank(size, size);
    const qreal k = size / 32.0;
    Paint(img, 0, 0, 1.4 * k, glyphs::Arrow);
    Paint(img, 0, 0, 2.0 * k, badge);
    if (copy)
        CopyMark(img);
    return img;
}

// An item picture as a cursor badge: 16 pixels in the lower right quarter.
Draw ItemBadge(Draw item) {
    return [item](QPainter& p) {
        p.save();
        p.translate(7.5, 7.5);
        p.scale(0.5, 0.5);
        item(p);
        p.restore();
    };
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
void AppendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    auto be32 = [&png](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.append(char((v >> shift) & 0xFF));
    };
    be32(quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    png.append(body);
    quint32 crc = 0xFFFFFFFFu;
    for (char c : body) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    be32(~crc);
}

// A PNG whose rows are unfiltered and whose deflate stream is stored blocks: reading it is a copy of the
// pixels, with no inflating and no undoing of row filters. Opaque pictures are RGB, others RGBA.
QByteArray StoredPng(const QImage& img) {
    const bool alpha = img.hasAlphaChannel();
    const QImage rows = img.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int rowBytes = rows.width() * (alpha ? 4 : 3);
    QByteArray raw;
    raw.reserve((rowBytes + 1) * rows.height());
    for (int y = 0; y < rows.height(); ++y) {
        raw.append('\0'); // filter type None
        raw.append(reinterpret_cast<const char*>(rows.constScanLine(y)), rowBytes);
    }
    QByteArray header;
    for (quint32 v : {quint32(rows.width()), quint32(rows.height())})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((v >> shift) & 0xFF));
    header.append(char(8));             // bits per channel
    header.append(char(alpha ? 6 : 2)); // colour type RGBA or RGB
    header.append(3, '\0');             // deflate, adaptive filtering, no interlace
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", qCompress(raw, 0).mid(4)); // qCompress puts the length before the zlib stream
    AppendChunk(png, "IEND", QByteArray());
    return png;
}

// Bitmaps are read at every start of the program, so they are stored to be read as a copy. Icons and cursors
// are read on use and stay compressed.
enum class Packing { Compressed, Stored };

bool Save(const QImage& img, const QString& dir, const char* name, Packing packing = Packing::Compressed) {
    QString path = dir + "/" + name;
    if (packing == Packing::Compressed) {
        if (img.save(path, "PNG"))
            return true;
        std::fprintf(stderr, "resart: cannot write %s\n", qPrintable(path));
        return false;
    }
    const QByteArray png = StoredPng(img);
    QImage back;
    if (!back.loadFromData(png, "PNG") ||
        back.convertToFormat(QImage::Format_ARGB32) != img.convertToFormat(QImage::Format_ARGB32)) {
        std::fprintf(stderr, "resart: %s does not read back as drawn\n", name);
        return false;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.flush())
        return true;
    std::fprintf(stderr, "resart: cannot write %s\n", qPrintable(path));
    return false;
}

// A picture as a scalable SVG drawing on its 16-unit grid, 64 pixels large by default.
bool SaveSvg(const Draw& draw, const QString& dir, const char* name, const char* title) {
    const QString path = dir + "/" + name;
    {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(QSize(64, 64));
        svg.setViewBox(QRect(0, 0, 16, 16));
        svg.setTitle(QString::fromUtf8(title));
        QPainter p;
        if (!p.begin(&svg)) {
            std::fprintf(stderr, "resart: cannot write %s\n", qPrintable(path));
            return false;
        }
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    QFile file(path);
    return file.exists() && file.size() > 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: resart <output directory>\n");
        return 2;
    }
    QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    bool ok = true;

    const std::vector<Draw> kinds = {glyphs::Licence, glyphs::Infobase, glyphs::User, glyphs::ControlFile};
    ok &= Save(OnKeyColour(Strip(kinds, 16), qRgb(0, 255, 0)), dir, "item_kinds.png", Packing::Stored);
    ok &= Save(OnKeyColour(Strip(kinds, 32), qRgb(0, 255, 0)), dir, "item_kinds_32.png", Packing::Stored);

    // One image per toolbar button, in the order of toolbar 100.
    const std::vector<Draw> toolbar = {
        glyphs::Folder,                            // open
        glyphs::Key,                               // log in
        glyphs::Gear,                              // settings
        Both(glyphs::Licence, glyphs::NewStar),    // new licence
        Both(glyphs::Licence, glyphs::Pencil),     // edit licence
        Both(glyphs::Infobase, glyphs::PlusBadge), // add infobases
        Both(glyphs::User, glyphs::PlusBadge),     // add user
        glyphs::Copy,                              // copy
        glyphs::Paste,                             // paste
        glyphs::Delete,                            // delete
        glyphs::Undo,                              // undo of the file's last change
        glyphs::Redo,                              // redo
        glyphs::HelpArrow,                         // what's this
    };
    ok &= Save(Strip(toolbar, 16), dir, "toolbar.png", Packing::Stored);
    ok &= Save(Strip(toolbar, 32), dir, "toolbar_32.png", Packing::Stored);

    struct CursorFile {
        const char* name;
        Draw badge;
        bool copy;
    };
    const CursorFile cursors[] = {
        {"drag_multi_copy.png", glyphs::Stack, true},
        {"drag_multi_move.png", glyphs::Stack, false},
        {"drag_nodrop.png", glyphs::NoDrop, false},
        {"drag_licence_copy.png", ItemBadge(glyphs::Licence), true},
        {"drag_licence_move.png", ItemBadge(glyphs::Licence), false},
        {"drag_infobase_copy.png", ItemBadge(glyphs::Infobase), true},
        {"drag_infobase_move.png", ItemBadge(glyphs::Infobase), false},
        {"drag_user_copy.png", ItemBadge(glyphs::User), true},
        {"drag_user_move.png", ItemBadge(glyphs::User), false},
    };
    for (const CursorFile& c : cursors) {
        ok &= Save(Cursor(c.badge, c.copy), dir, c.name);
        QString large = QString::fromLatin1(c.name);
        large.replace(QStringLiteral(".png"), QStringLiteral("_64.png"));
        ok &= Save(Cursor(c.badge, c.copy, 64), dir, large.toLatin1().constData());
    }

    const Draw app = Both(glyphs::ControlFile, [](QPainter& p) {
        p.save();
        p.translate(-1, 1);
        p.scale(0.75, 0.75);
        glyphs::Key(p);
        p.restore();
    });
    for (int size : {16, 32, 48}) {
        ok &= Save(Picture(size, app), dir, qPrintable(QString("icon_app_%1.png").arg(size)));
        ok &= Save(Picture(size, glyphs::ControlFile), dir, qPrintable(QString("icon_file_%1.png").arg(size)));
        ok &= Save(Picture(size, glyphs::Licence), dir, qPrintable(QString("icon_licence_%1.png").arg(size)));
    }
    // The sizes software centres and file managers ask for, in the icon theme only.
    for (int size : {64, 128, 256}) {
        ok &= Save(Picture(size, app), dir, qPrintable(QString("icon_app_%1.png").arg(size)));
        ok &= Save(Picture(size, glyphs::ControlFile), dir, qPrintable(QString("icon_file_%1.png").arg(size)));
    }
    ok &= SaveSvg(app, dir, "icon_app.svg", "Tolvane");
    ok &= SaveSvg(glyphs::ControlFile, dir, "icon_file.svg", "Licence control file");
    return ok ? 0 : 1;
}
