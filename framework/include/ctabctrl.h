// The tab control: a strip of tabs with text and image, over a display area that other controls cover.
// TCN_SELCHANGING and TCN_SELCHANGE go to the parent when the user picks a tab.
#pragma once

#include "cwnd.h"

class CImageList;

#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_PARAM 0x0008u

struct TCITEM {
    UINT mask;
    char* pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    LONG InsertItem(int nItem, const char* lpszItem);
    LONG InsertItem(int nItem, const char* lpszItem, int nImage);
    int GetItemCount() const;
    int GetCurSel() const;
    // Selects a tab without notifying the parent.
    int SetCurSel(int nItem);
    BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const;
    CImageList* SetImageList(CImageList* pImageList);

private:
    LONG InsertItem(int nItem, TCITEM* pTabCtrlItem);
};
