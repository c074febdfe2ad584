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
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    int GetImageCount() const;
    BOOL GetImageSize(int* pcx, int* pcy) const;

    // Framework side: the image as an icon (an empty icon for an index out of range).
    QIcon Icon(int nImage) const;

private:
    // Adds the images of a PNG strip.
    int AddStrip(const unsigned char* png, size_t size, int cx, BOOL bTransparent, COLORREF crMask);

    struct Impl;
    std::unique_ptr<Impl> m_p;
};
