#include "glyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <cmath>

namespace glyphs {

namespace {

// The width is in painter units, so outlines grow with the transform. At width 1, a line at a half
// coordinate such as 0.5 fills exactly the unit from 0 to 1, hence the many .5 values below.
QPen Outline(const QColor& c, qreal width = 1.0) {
    QPen pen(c, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A sheet of paper with its upper right corner folded.
void Sheet(QPainter& p, const QRectF& r, const QColor& paper, const QColor& edge) {
    // The fold is square and follows the width alone: a sheet 10 wide loses 3.2 units from its top
    // and from its right side.
    const qreal fold = r.width() * 0.32;
    QPolygonF page;
    page << r.topLeft() << QPointF(r.right() - fold, r.top()) << QPointF(r.right(), r.top() + fold) << r.bottomRight()
         << r.bottomLeft();
    p.setPen(Outline(edge));
    p.setBrush(paper);
    p.drawPolygon(page);
    QPolygonF corner;
    corner << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
           << QPointF(r.right(), r.top() + fold);
    // The triangle keeps the page's pen and is drawn over the page, so its two inner edges show as
    // the crease.
    p.setBrush(edge.lighter(170));
    p.drawPolygon(corner);
}

void TextLines(QPainter& p, qreal x0, qreal x1, qreal y, int count, const QColor& c) {
    p.setPen(Outline(c, 1.0));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(x0, y + 2 * i), QPointF(i == count - 1 ? (x0 + x1) / 2 : x1, y + 2 * i));
}

} // namespace

void Licence(QPainter& p) {
    // A certificate: a landscape sheet with text lines and a red seal with ribbons.
    p.setPen(Outline(QColor(0x8a, 0x6d, 0x3b)));
    QLinearGradient paper(0, 2, 0, 13);
    paper.setColorAt(0, QColor(0xff, 0xfb, 0xe8));
    paper.setColorAt(1, QColor(0xf3, 0xe5, 0xb5));
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(0.5, 2.5, 15, 10), 1, 1);
    TextLines(p, 2.5, 13.5, 4.5, 2, QColor(0x6d, 0x8f, 0xc9));
    p.setPen(Outline(QColor(0x6d, 0x8f, 0xc9)));
    // This line stops at x 7.5 to stay clear of the seal, whose left edge is at 12 - 2.6 = 9.4.
    p.drawLine(QPointF(2.5, 8.5), QPointF(7.5, 8.5));
    // Ribbons, then the seal over them.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb7, 0x1c, 0x1c));
    QPolygonF left, right;
    // Each ribbon ends in a notch at y 14.5. The tops at y 11 lie inside the seal's circle, which
    // hides them.
    left << QPointF(10, 11) << QPointF(12, 11) << QPointF(11, 15.5) << QPointF(10, 14.5) << QPointF(9, 15.5);
    right << QPointF(12, 11) << QPointF(14, 11) << QPointF(14, 15.5) << QPointF(13, 14.5) << QPointF(12, 15.5);
    p.drawPolygon(left);
    p.drawPolygon(right);
    // The gradient's centre is up and left of the seal's centre (12, 10), which makes the
    // highlight look lit from that side.
    QRadialGradient seal(QPointF(11.3, 9.3), 3.2);
    seal.setColorAt(0, QColor(0xff, 0x6e, 0x5a));
    seal.setColorAt(1, QColor(0xc6, 0x28, 0x28));
    p.setBrush(seal);
    p.setPen(Outline(QColor(0x8e, 0x16, 0x16)));
    p.drawEllipse(QPointF(12, 10), 2.6, 2.6);
}

void Infobase(QPainter& p) {
    // A database cylinder.
    const QColor edge(0x0d, 0x3c, 0x78);
    QLinearGradient body(1.5, 0, 14.5, 0);
    body.setColorAt(0, QColor(0x1f, 0x6f, 0xc8));
    body.setColorAt(0.45, QColor(0x5f, 0xa8, 0xf0));
    body.setColorAt(1, QColor(0x15, 0x4f, 0x9e));
    QPainterPath side;
    side.moveTo(2, 3.5);
    side.lineTo(2, 12.5);
    // The arc begins at (2, 12.5), where the path already is, and runs counter-clockwise through
    // the bottom to (14, 12.5), so no joining line appears. arcTo takes whole degrees.
    side.arcTo(QRectF(2, 10.5, 12, 4), 180, 180);
    side.lineTo(14, 3.5);
    // Closing draws a straight line across y 3.5; the lid, an ellipse centred on that height, must
    // come last to cover it.
    side.closeSubpath();
    p.setPen(Outline(edge));
    p.setBrush(body);
    p.drawPath(side);
    // Rings that show the stacked records.
    p.setBrush(Qt::NoBrush);
    p.setPen(Outline(edge.lighter(160), 0.8));
    // Unlike arcTo, drawArc counts in sixteenths of a degree, hence the factor 16. Both rings are
    // the lower halves of ellipses as wide as the cylinder.
    p.drawArc(QRectF(2, 5.5, 12, 4), 180 * 16, 180 * 16);
    p.drawArc(QRectF(2, 8.5, 12, 4), 180 * 16, 180 * 16);
    p.setPen(Outline(edge));
    p.setBrush(QColor(0xa9, 0xd4, 0xff));
    p.drawEllipse(QRectF(2, 1.5, 12, 4));
}

void User(QPainter& p) {
    // Head and shoulders.
    QLinearGradient shirt(0, 9, 0, 15.5);
    shirt.setColorAt(0, QColor(0x4c, 0xaf, 0x50));
    shirt.setColorAt(1, QColor(0x2e, 0x7d, 0x32));
    QPainterPath body;
    body.moveTo(1.5, 15.5);
    body.cubicTo(1.5, 10.5, 4.5, 9.5, 8, 9.5);
    body.cubicTo(11.5, 9.5, 14.5, 10.5, 14.5, 15.5);
    body.closeSubpath();
    p.setPen(Outline(QColor(0x1b, 0x5e, 0x20)));
    p.setBrush(shirt);
    p.drawPath(body);
    QRadialGradient face(QPointF(7, 4.5), 4.5);
    face.setColorAt(0, QColor(0xff, 0xe0, 0xb2));
    face.setColorAt(1, QColor(0xf0, 0xb2, 0x74));
    p.setPen(Outline(QColor(0x9c, 0x64, 0x2e)));
    p.setBrush(face);
    // The head comes after the shoulders so that its outline lies over theirs where the two meet,
    // near y 9.5.
    p.drawEllipse(QPointF(8, 5.5), 3.6, 3.8);
}

void ControlFile(QPainter& p) {
    // A document with a padlock: the file that controls the licences.
    Sheet(p, QRectF(2.5, 0.5, 10, 14), Qt::white, QColor(0x54, 0x6e, 0x7a));
    TextLines(p, 4.5, 9.5, 4.5, 2, QColor(0x90, 0xa4, 0xae));
    p.setBrush(Qt::NoBrush);
    p.setPen(Outline(QColor(0x61, 0x61, 0x61), 1.4));
    // The shackle is the upper half of an ellipse, from (14, 10) over to (9, 10). The two legs
    // lead down to y 11, behind the lock body that starts at 10.5 and is drawn later.
    p.drawArc(QRectF(9, 7, 5, 6), 0, 180 * 16);
    p.drawLine(QPointF(9, 10), QPointF(9, 11));
    p.drawLine(QPointF(14, 10), QPointF(14, 11));
    QLinearGradient gold(0, 10, 0, 15.5);
    gold.setColorAt(0, QColor(0xff, 0xd5, 0x4f));
    gold.setColorAt(1, QColor(0xf9, 0xa8, 0x25));
    p.setPen(Outline(QColor(0xa1, 0x6a, 0x00)));
    p.setBrush(gold);
    p.drawRoundedRect(QRectF(7.5, 10.5, 8, 5), 1, 1);
    p.setPen(Outline(QColor(0x6d, 0x4c, 0x00), 1.2));
    // With the round cap, a point becomes a dot as wide as the pen, 1.2 units: the keyhole.
    p.drawPoint(QPointF(11.5, 12.8));
}

void Folder(QPainter& p) {
    const QColor edge(0xa6, 0x6f, 0x00);
    p.setPen(Outline(edge));
    p.setBrush(QColor(0xf5, 0xb9, 0x2e));
    QPolygonF back;
    back << QPointF(0.5, 3.5) << QPointF(5.5, 3.5) << QPointF(7, 5) << QPointF(13.5, 5) << QPointF(13.5, 13.5)
         << QPointF(0.5, 13.5);
    p.drawPolygon(back);
    QLinearGradient front(0, 7, 0, 13.5);
    front.setColorAt(0, QColor(0xff, 0xe0, 0x82));
    front.setColorAt(1, QColor(0xfb, 0xc0, 0x2d));
    p.setBrush(front);
    QPolygonF flap;
    // The flap shares its bottom corners with the back but leans right at the top, so the folder
    // looks open.
    flap << QPointF(3, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5) << QPointF(0.5, 13.5);
    p.drawPolygon(flap);
}

void Key(QPainter& p) {
    const QColor edge(0x8d, 0x5b, 0x00);
    QLinearGradient gold(0, 0, 16, 16);
    gold.setColorAt(0, QColor(0xff, 0xe0, 0x66));
    gold.setColorAt(1, QColor(0xe0, 0x9a, 0x10));
    p.setPen(Outline(edge));
    p.setBrush(gold);
    QPainterPath shaft;
    shaft.moveTo(6.5, 8);
    shaft.lineTo(14.5, 8);
    shaft.lineTo(14.5, 11.5);
    shaft.lineTo(13, 11.5);
    shaft.lineTo(13, 10);
    shaft.lineTo(11.5, 10);
    shaft.lineTo(11.5, 11.5);
    shaft.lineTo(10, 11.5);
    shaft.lineTo(10, 10);
    shaft.lineTo(6.5, 10);
    shaft.closeSubpath();
    p.drawPath(shaft);
    // The shaft starts at x 6.5, inside this circle that reaches to 8.3, so the circle must be
    // drawn second to hide the joint.
    p.drawEllipse(QPointF(4.5, 9), 3.8, 3.8);
    p.setBrush(Qt::white);
    // The hole is painted white, not cut out, so it stays white on any background.
    p.drawEllipse(QPointF(3.6, 9), 1.2, 1.2);
}

void Gear(QPainter& p) {
    QPainterPath gear;
    const int teeth = 8;
    const QPointF c(8, 8);
    for (int i = 0; i < teeth * 4; ++i) {
        qreal a = (i / qreal(teeth * 4)) * 2 * M_PI;
        // Each tooth takes four steps of 11.25 degrees: two points on the outer radius, then two
        // on the inner. Steps 0 and 1 form the first tooth, 2 and 3 the gap after it.
        qreal r = (i % 4 == 0 || i % 4 == 1) ? 7.3 : 5.4;
        QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    gear.addEllipse(c, 2.2, 2.2);
    // With the odd-even rule the inner circle counts as outside, so the background shows through
    // the hub.
    gear.setFillRule(Qt::OddEvenFill);
    QLinearGradient metal(0, 0, 16, 16);
    metal.setColorAt(0, QColor(0xb0, 0xbe, 0xc5));
    metal.setColorAt(1, QColor(0x54, 0x6e, 0x7a));
    p.setPen(Outline(QColor(0x37, 0x47, 0x4f)));
    p.setBrush(metal);
    p.drawPath(gear);
}

void NewStar(QPainter& p) {
    QPolygonF star;
    const QPointF c(3.5, 3.5);
    for (int i = 0; i < 16; ++i) {
        qreal a = i * M_PI / 8;
        // Even steps are tips and odd steps are notches, 22.5 degrees apart, which gives eight
        // points.
        qreal r = i % 2 ? 1.4 : 3.4;
        star << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    p.setPen(Outline(QColor(0xc7, 0x8a, 0x00), 0.8));
    p.setBrush(QColor(0xff, 0xeb, 0x3b));
    p.drawPolygon(star);
}

void Pencil(QPainter& p) {
    p.save();
    // Moving before rotating makes the pencil turn about (11, 11). Its local downward axis then
    // points to the lower left, which puts the tip (0, 4.5) near (7.8, 14.2).
    p.translate(11, 11);
    p.rotate(45);
    p.setPen(Outline(QColor(0x5d, 0x40, 0x37), 0.8));
    p.setBrush(QColor(0xff, 0xb3, 0x00));
    p.drawRect(QRectF(-1.6, -6, 3.2, 7.5));
    p.setBrush(QColor(0xf8, 0xbb, 0xd0));
    p.drawRect(QRectF(-1.6, -7.5, 3.2, 1.5));
    QPolygonF tip;
    tip << QPointF(-1.6, 1.5) << QPointF(1.6, 1.5) << QPointF(0, 4.5);
    p.setBrush(QColor(0xff, 0xe0, 0xb2));
    p.drawPolygon(tip);
    p.restore();
}

void PlusBadge(QPainter& p) {
    p.setPen(Outline(QColor(0x1b, 0x5e, 0x20)));
    p.setBrush(QColor(0x43, 0xa0, 0x47));
    p.drawEllipse(QPointF(12, 12), 3.6, 3.6);
    p.setPen(Outline(Qt::white, 1.5));
    p.drawLine(QPointF(12, 10), QPointF(12, 14));
    p.drawLine(QPointF(10, 12), QPointF(14, 12));
}

void Copy(QPainter& p) {
    Sheet(p, QRectF(0.5, 0.5, 9, 11), Qt::white, QColor(0x54, 0x6e, 0x7a));
    TextLines(p, 2.5, 6.5, 4.5, 3, QColor(0x90, 0xa4, 0xae));
    // The second sheet must follow the first sheet's text, since it covers the ends of those lines
    // beyond x 5.5.
    Sheet(p, QRectF(5.5, 4.5, 9, 11), QColor(0xe3, 0xf2, 0xfd), QColor(0x1e, 0x56, 0x9b));
    TextLines(p, 7.5, 11.5, 8.5, 3, QColor(0x64, 0x95, 0xd0));
}

void Paste(QPainter& p) {
    p.setPen(Outline(QColor(0x5d, 0x40, 0x37)));
    p.setBrush(QColor(0xa1, 0x6e, 0x45));
    p.drawRoundedRect(QRectF(1.5, 2.5, 10, 13), 1, 1);
    p.setBrush(QColor(0x9e, 0x9e, 0x9e));
    p.setPen(Outline(QColor(0x42, 0x42, 0x42)));
    // The clip spans y 1 to 4, across the board's top edge at 2.5, and is centred on the board at
    // x 6.5.
    p.drawRoundedRect(QRectF(4, 1, 5, 3), 1, 1);
    Sheet(p, QRectF(6.5, 5.5, 9, 10), Qt::white, QColor(0x54, 0x6e, 0x7a));
    TextLines(p, 8.5, 12.5, 9.5, 2, QColor(0x90, 0xa4, 0xae));
}

void Delete(QPainter& p) {
    p.setPen(Outline(QColor(0x8e, 0x16, 0x16), 4.2));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    // Both dark strokes precede both red ones, so the crossing stays red. The narrower pen leaves
    // a dark rim of (4.2 - 2.4) / 2 = 0.9 units.
    p.setPen(Outline(QColor(0xe5, 0x39, 0x35), 2.4));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

namespace {
// A curved arrow that turns back to the left (undo); mirrored, it goes on to the right (redo).
void TurningArrow(QPainter& p, bool bMirrored) {
    p.save();
    if (bMirrored) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    QPainterPath arc;
    arc.moveTo(4.5, 6.5);
    arc.cubicTo(8.0, 3.0, 14.0, 4.5, 13.5, 9.5);
    arc.cubicTo(13.2, 12.0, 11.0, 13.0, 8.5, 13.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(Outline(QColor(0x0d, 0x47, 0xa1), 3.4));
    p.drawPath(arc);
    p.setPen(Outline(QColor(0x42, 0x85, 0xf4), 1.8));
    p.drawPath(arc);
    QPolygonF head;
    head << QPointF(1.0, 7.5) << QPointF(7.2, 2.6) << QPointF(7.4, 9.8);
    p.setPen(Outline(QColor(0x0d, 0x47, 0xa1), 1.0));
    p.setBrush(QColor(0x42, 0x85, 0xf4));
    p.drawPolygon(head);
    p.restore();
}
} // namespace

void Undo(QPainter& p) {
    TurningArrow(p, false);
}

void Redo(QPainter& p) {
    TurningArrow(p, true);
}

void HelpArrow(QPainter& p) {
    p.save();
    p.scale(0.6, 0.6);
    Arrow(p);
    // Restoring here keeps the 0.6 scale off the badge, which is given in full grid units.
    p.restore();
    p.setPen(Outline(QColor(0x0d, 0x47, 0xa1)));
    p.setBrush(QColor(0x42, 0x85, 0xf4));
    p.drawEllipse(QPointF(11, 10.5), 4.6, 4.6);
    // The question mark: a hook and a dot.
    QPainterPath hook;
    hook.moveTo(9.3, 9.2);
    hook.cubicTo(9.3, 7.2, 12.7, 7.2, 12.7, 9.0);
    hook.cubicTo(12.7, 10.2, 11, 10.3, 11, 11.6);
    // drawPath would also fill an open path, so the brush is switched off to leave a bare stroke.
    p.setBrush(Qt::NoBrush);
    p.setPen(Outline(Qt::white, 1.4));
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(11, 13.3), 0.85, 0.85);
}

void Arrow(QPainter& p) {
    QPolygonF arrow;
    // The tip sits at (0.5, 0.5) so that the outline's outer edge reaches x 0 and y 0.
    arrow << QPointF(0.5, 0.5) << QPointF(0.5, 11.5) << QPointF(3.2, 9) << QPointF(5.2, 13.3) << QPointF(6.9, 12.5)
          << QPointF(5, 8.3) << QPointF(8.5, 8.3);
    p.setPen(Outline(Qt::black, 1.0));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
}

void Stack(QPainter& p) {
    const QColor edge(0x54, 0x6e, 0x7a);
    for (int i = 0; i < 3; ++i) {
        // Each sheet is 1.5 units further right and down than the one before; the last, at (9.5,
        // 10), is tinted and carries the text lines.
        QRectF r(6.5 + i * 1.5, 7 + i * 1.5, 5.5, 6);
        p.setPen(Outline(edge, 0.6));
        p.setBrush(i == 2 ? QColor(0xe3, 0xf2, 0xfd) : Qt::white);
        p.drawRect(r);
    }
    p.setPen(Outline(QColor(0x90, 0xa4, 0xae), 0.5));
    p.drawLine(QPointF(10.5, 12.5), QPointF(13.5, 12.5));
    p.drawLine(QPointF(10.5, 13.7), QPointF(12.5, 13.7));
}

void NoDrop(QPainter& p) {
    p.setBrush(Qt::white);
    p.setPen(Outline(QColor(0xc6, 0x28, 0x28), 1.3));
    p.drawEllipse(QPointF(11.5, 11.5), 3.6, 3.6);
    // The bar's ends are about 3.54 units from the centre, so they meet the ring of radius 3.6.
    p.drawLine(QPointF(9, 14), QPointF(14, 9));
}

} // namespace glyphs
