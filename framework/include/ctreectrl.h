// The tree control: items named by handles, each with a text, an image index, 32-bit item data and state
// flags. The caret (the item with the keyboard focus) is kept apart from the selected look, so that a
// view can show a selection of several items. Notifications come to the parent as a tree control sends
// them: on a mouse press the caret moves (TVN_SELCHANGING, the old caret item loses its selected look,
// TVN_SELCHANGED), NM_CLICK follows on release; a press and a move beyond the drag distance sends
// TVN_BEGINDRAG; NM_DBLCLK, NM_RCLICK (on release of the right button), TVN_KEYDOWN. A press on an item
// that shows the selected look but is not the caret moves the caret on the release instead, and not at all
// when a drag begins, so that a selection of several items can be dragged from any of them.
#pragma once

#include <vector>

#include "cwnd.h"

class CImageList;

typedef struct TREEITEM__* HTREEITEM;
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD)))

// Item masks.
#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u
#define TVIF_CHILDREN 0x0040u
// Item states.
#define TVIS_FOCUSED 0x0001u
#define TVIS_SELECTED 0x0002u
#define TVIS_CUT 0x0004u
#define TVIS_DROPHILITED 0x0008u
#define TVIS_BOLD 0x0010u
#define TVIS_EXPANDED 0x0020u
#define TVIS_EXPANDEDONCE 0x0040u
// GetNextItem relations.
#define TVGN_ROOT 0x0000u
#define TVGN_NEXT 0x0001u
#define TVGN_PREVIOUS 0x0002u
#define TVGN_PARENT 0x0003u
#define TVGN_CHILD 0x0004u
#define TVGN_FIRSTVISIBLE 0x0005u
#define TVGN_NEXTVISIBLE 0x0006u
#define TVGN_PREVIOUSVISIBLE 0x0007u
#define TVGN_DROPHILITE 0x0008u
#define TVGN_CARET 0x0009u
// Expand actions.
#define TVE_COLLAPSE 0x0001u
#define TVE_EXPAND 0x0002u
#define TVE_TOGGLE 0x0003u
// Hit-test results.
#define TVHT_NOWHERE 0x0001u
#define TVHT_ONITEMICON 0x0002u
#define TVHT_ONITEMLABEL 0x0004u
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL)
#define TVHT_ONITEMINDENT 0x0008u
#define TVHT_ONITEMBUTTON 0x0010u
#define TVHT_ONITEMRIGHT 0x0020u
#define TVHT_ABOVE 0x0100u
#define TVHT_BELOW 0x0200u
#define TVHT_TORIGHT 0x0400u
#define TVHT_TOLEFT 0x0800u
// Image lists.
#define TVSIL_NORMAL 0
#define TVSIL_STATE 2
// Why the caret moved (NMTREEVIEW::action).
#define TVC_UNKNOWN 0x0000u
#define TVC_BYMOUSE 0x0001u
#define TVC_BYKEYBOARD 0x0002u

struct TVITEM {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    char* pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};

struct TVINSERTSTRUCT {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEM item;
};

struct NMTREEVIEW {
    NMHDR hdr;
    UINT action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};
typedef NMTREEVIEW* LPNMTREEVIEW;

struct NMTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
};

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl() = default;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // As CWnd's. A tree emptied while it does not redraw keeps its items' texts for the build that follows;
    // when it redraws again, those the build did not show again go.
    void SetRedraw(BOOL bRedraw = TRUE);

    // Insertion: hInsertAfter is TVI_FIRST, TVI_LAST, TVI_SORT (case-insensitive order of code points among
    // the siblings, found by binary search) or a sibling to insert after.
    HTREEITEM InsertItem(const TVINSERTSTRUCT* lpInsertStruct);
    // The same; hLike (or null), an item that shows the text and images the new one has, lends it what it shows,
    // which is then not looked up again (as with InsertItems' phLikes).
    HTREEITEM InsertItem(const TVINSERTSTRUCT* lpInsertStruct, HTREEITEM hLike);
    HTREEITEM InsertItem(UINT nMask, const char* lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                         LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
    HTREEITEM InsertItem(const char* lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(const char* lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    // Several items under one parent (all with the same hParent), each placed as InsertItem would place it
    // in this order, at the cost of one insertion; their handles go to phItems.
    // With phLikes, each item named there (or null) shows the text and images the new item has, which are
    // then not looked up again; an item that shows others is not used.
    void InsertItems(const TVINSERTSTRUCT* pItems, int nCount, HTREEITEM* phItems, const HTREEITEM* phLikes = nullptr);
    // Copies of the children of hFrom (text, images, item data; not their own children) become the children of
    // hTo, which has none, in the same order: what inserting the same items again would give, without placing
    // them again. The number of items copied; -1, with nothing done, when hTo has children.
    int CopyChildItems(HTREEITEM hFrom, HTREEITEM hTo);
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();
    // An item together with its children (all under it, each placed as InsertItem would place it in this
    // order), told to the views as one new row: they need not look for a row that gains its first children.
    // The children's handles go to phChildren.
    // phLikes (or null) lend the children what they show, as with InsertItems.
    HTREEITEM InsertItemWithChildren(const TVINSERTSTRUCT* pItem, const TVINSERTSTRUCT* pChildren, int nChildren,
                                     HTREEITEM* phChildren, const HTREEITEM* phLikes = nullptr);

    // Navigation.
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetFirstVisibleItem() const;
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    // Among children inserted in sorted order (TVI_SORT), the first whose text collates equal to lpszText, found
    // by binary search; null when there is none. hItem null or TVI_ROOT stands for the top level.
    HTREEITEM FindSortedChild(HTREEITEM hItem, const char* lpszText) const;
    // The first child of hItem (null or TVI_ROOT: the top level) after hAfter (null: from the first) with
    // this image and item data, or null; one pass over the children without a handle per step.
    HTREEITEM FindChildItem(HTREEITEM hItem, int nImage, DWORD_PTR dwData, HTREEITEM hAfter = nullptr) const;
    UINT GetCount() const;
    // Every item with any of these state bits (TVIS_EXPANDED, TVIS_SELECTED), in tree order with collapsed
    // branches included: one walk over the items.
    std::vector<HTREEITEM> GetItemsWithState(UINT nStateMask) const;
    // The children of an item (null or TVI_ROOT: the top level) in order, each with its image, its item data
    // and its state bits as GetItemsWithState reads them.
    struct CChildItem {
        HTREEITEM hItem;
        int nImage;
        DWORD_PTR dwData;
        UINT nState;
    };
    std::vector<CChildItem> GetChildItems(HTREEITEM hItem) const;

    // The caret and the drop highlight.
    HTREEITEM GetSelectedItem() const;
    // Moves the caret (null: no item holds it), with the selection notifications.
    BOOL SelectItem(HTREEITEM hItem);
    // Scrolls the tree so that the item is the first on show (as far as the tree can scroll).
    BOOL SelectSetFirstVisible(HTREEITEM hItem);
    HTREEITEM GetDropHilightItem() const;
    BOOL SelectDropTarget(HTREEITEM hItem);

    // Item attributes.
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, const char* lpszItem);
    // Moves an item with its subtree among its siblings, after hInsertAfter (a sibling or TVI_FIRST; TVI_SORT:
    // to the sorted place of its text, among siblings in sorted order); its handle, state and children stay.
    // FALSE when hInsertAfter is none of them.
    BOOL MoveItem(HTREEITEM hItem, HTREEITEM hInsertAfter);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    BOOL EnsureVisible(HTREEITEM hItem);
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;

    // Search of the item texts in tree order (every item, collapsed branches included) for pszPart, with the
    // case folding of TVI_SORT; nImage >= 0 keeps only items with that image. Returns the match after hFrom
    // (before it when bBackward), wrapping around; a null hFrom starts at the first (last) item. *pnIndex
    // gets the match's place among all matches from 1, *pnCount their number. Null when nothing matches.
    HTREEITEM FindItem(const char* pszPart, int nImage, HTREEITEM hFrom, BOOL bBackward, int* pnIndex,
                       int* pnCount) const;

    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageListType) const;
};

// The order of sorted items (TVI_SORT) and sorted combo boxes, for UTF-8 texts: the collation of the user's
// locale with case ignored, and byte order between texts that collate equal.
int AfxCompareTextSorted(const char* a, const char* b);
// The collation alone: 0 when the texts collate equal (FindSortedChild finds the first of such a run).
int AfxCollate(const char* a, const char* b);
