// A list of same-sized images cut from a bitmap strip, shared by trees and tab strips.
#pragma once

#include <memory>

#include "afxmsgs.h"
#include "cobject.h"

class QIcon;

#define CLR_NONE 0xFFFFFFFFu

class CImageList : public CObject {
public:
    CImageList();
    ~CImageList() override;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Cuts bitmap resource nBitmapID into images cx pixels wide; pixels of crMask become transparent.
    // nLargeBitmapID, when not 0, names the same images drawn twice as large (2 * cx pixels wide each): on a
    // screen scaled by two or more they show with those pixels, read only then; a resource library without
    // that bitmap shows the small images enlarged.
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask, UINT nLargeBitmapID = 0);
    int GetImageCount() const;
    BOOL GetImageSize(int* pcx, int* pcy) const;

    // Framework side: the image as an icon (an empty icon for an index out of range).
    QIcon Icon(int nImage) const;

private:
    // Adds the images of a PNG strip.
    int AddStrip(const unsigned char* png, size_t size, int cx, BOOL bTransparent, COLORREF crMask);
    // Gives the images from the first on their twice-as-large pictures out of a bitmap resource.
    void AddLargePictures(UINT nLargeBitmapID, int first);

    struct Impl;
    std::unique_ptr<Impl> m_p;
};
