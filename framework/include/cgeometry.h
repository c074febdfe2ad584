// Points, sizes and rectangles in the framework's style.
#pragma once

#include "wintypes.h"

// Value types that add construction, comparison and simple measures to the plain POINT, SIZE and
// RECT, with no data of their own; default construction gives zeros.
class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Inverted rectangles count as empty too: left 10 and right 4 give Width() -6 and TRUE here.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    // The right and bottom edges lie outside: with left 0 and right 10, x = 9 can hit but x = 10
    // misses.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }
};
