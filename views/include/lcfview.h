// The tree view of a control file: a form with a tab strip that chooses how the tree is organised (by
// licence, by infobase or by user), the tree of entries, and a line naming the network user. Every tree
// item carries its entry's kind as its image index and the entry's identifier as its item data.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "baseformview.h"
#include "cimagelist.h"
#include "ctabctrl.h"
#include "ctreectrl.h"

class CLCFDoc;
class CLCFDocUpdate;

class CLCFView : public CBaseFormView {
    DECLARE_DYNCREATE(CLCFView)
protected:
    CLCFView();

public:
    ~CLCFView() override;

    // Entries of one kind taken from the tree: the view's own clipboard, and scratch lists of a drag or a
    // delete. Item references are either live items of the view's tree or absent altogether.
    class CopyBuf {
    public:
        CopyBuf() = default;
        ~CopyBuf();
        CopyBuf(const CopyBuf&) = delete;
        CopyBuf& operator=(const CopyBuf&) = delete;

        // Discards every entry.
        void Empty();
        // Forgets the tree items; the identifiers stay.
        void DropItems();
        // Removes every entry with the identifier, keeping the others in order, and forgets the tree items.
        void RemoveID(unsigned long dwID);

        int m_nType = 0;
        int m_nCount = 0;
        DWORD* m_pIDs = nullptr;
        HTREEITEM* m_pItems = nullptr;
    };

    // The licences' members that one tree build has read so far (the build's own bookkeeping).
    class CBuildRows;

    CLCFDoc* GetDocument() const;

    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    unsigned long GetActiveID(int nKind) override;

    void ResizeControls(int cx, int cy, int bRepaint);
    void PopulateTree();
    void InsertAndPopulateTree(HTREEITEM hParent, const char* pszName, int nKind, unsigned long dwID);
    void PopulateSubtree(HTREEITEM hItem);
    static int PopulateTreeCallback(const char* pszName, int nKind, unsigned long dwID, long lContext);
    // Applies a change that hint 2, 3, 4 or 5 announces to every place of this tree that shows it, so that the
    // tree is what a build of its mode would give, items that stay keeping their state. The view that made
    // the change applies it to itself this way before it tells the others (bOwnChange: its clipboard then
    // keeps the entries it only detached).
    void ApplyUpdate(long lHint, const CLCFDocUpdate& update, BOOL bOwnChange);
    void CleanDeleteItem(HTREEITEM hItem, int nKind, unsigned long dwID, int bPurge);

    // Editing memberships in the tree: the view's clipboard, delete, drag and drop. Each returns nonzero for
    // success; every change goes through the document and is announced to the other views.
    int CopySelection(CopyBuf& list);
    int PasteSelection(CopyBuf& list);
    int PasteItem(int nTargetKind, HTREEITEM hTarget, unsigned long dwTargetID, int nKind, HTREEITEM hSource,
                  unsigned long dwID);
    int DeleteSelection(CopyBuf& list, int bSilent);
    // The second half of a delete: each entry's membership of the parent (or, under the control-file item, the
    // entry itself) goes, in order, until one fails. Nonzero when all went.
    int DeleteEntries(int nKind, const std::vector<unsigned long>& ids, int nParentKind, unsigned long dwParentID);
    int PromptDeleteItem(int nKind, HTREEITEM hItem, int nParentKind, HTREEITEM hParent);
    int LCFDeleteItem(int nKind, unsigned long dwID, int nParentKind, unsigned long dwParentID);
    // The item a drag would drop on at a point of the view's client area, or null.
    HTREEITEM FindDropTarget(CPoint point);
    // What an item stands for, read back from the item itself.
    int TreeItemKind(HTREEITEM hItem) const;
    unsigned long TreeItemID(HTREEITEM hItem) const;
    // The selected look, kept apart from the tree control's caret.
    BOOL HasSelectedLook(HTREEITEM hItem) const;
    void SetSelectedLook(HTREEITEM hItem, BOOL bSelected);

    // The tree control of the form, control 1000.
    CTreeCtrl& GetTreeCtrl() { return m_tree; }
    const CTreeCtrl& GetTreeCtrl() const { return m_tree; }
    // The view-by mode: 0 by licence, 1 by infobase, 2 by user.
    int GetViewBy() const { return m_nViewBy; }
    // The multiple selection: how many items it holds, its anchor (null after a plain selection) and the
    // item selected last (null when a Ctrl-click took it out again).
    int GetSelectedCount() const { return m_nSelected; }
    HTREEITEM GetSelectionAnchor() const { return m_hFirstSelected; }
    HTREEITEM GetLastSelected() const { return m_hLastSelected; }
    // Whether a drag is under way, from its begin-drag notification to the release of the button.
    BOOL IsDragging() const { return m_bDragging; }
    // The view's clipboard, filled by the copy command and read by paste.
    const CopyBuf& GetClipboard() const { return m_copyBuf; }

protected:
    // Single-item drag cursors: the copy cursors of kinds 0 to 3, then the move cursors of kinds 0 to 3.
    static const UINT idCursors[8];

    HCURSOR m_hCursorMove = nullptr;
    int m_nViewBy = 0;
    CopyBuf m_copyBuf;
    BOOL m_bWasSelected = FALSE;
    HTREEITEM m_hLastSelected = nullptr;
    HTREEITEM m_hFirstSelected = nullptr;
    int m_nSelected = 0;
    int m_nDragType = 3;
    HCURSOR m_hCursorNoDrop = nullptr;
    HCURSOR m_hCursorSaved = nullptr;
    HCURSOR m_hCursorCopy = nullptr;
    BOOL m_bDragging = FALSE;
    CImageList m_imageList;
    CTabCtrl m_tabViewBy;
    CTreeCtrl m_tree;
    // The item a mouse press has just given the caret, until the click's notification arrives: our tree
    // control moves the caret on the press and reports the click on release, so a Ctrl-click only counts
    // as a click on the caret item when the press found the caret there already.
    HTREEITEM m_hCaretByPress = nullptr;
    // A drop is under way: the drop releases the capture itself, which is no reason to cancel the drag.
    BOOL m_bDropping = FALSE;
    // The build under way (with the licences' members it read so far in modes 1 and 2); null otherwise.
    CBuildRows* m_pBuildRows = nullptr;
    // An entry an enumeration gave: the name it handed on, the kind and the identifier.
    struct CEnumRow {
        std::string name;
        int nKind;
        unsigned long dwID;
    };
    // The items that list a licence, by licence, as ListingsOf last found them; dropped whenever a licence
    // item or an item above one comes or goes, and on every build.
    std::unordered_map<unsigned long, std::vector<HTREEITEM>> m_listings;
    // The file's order of licences as LicenceOrder last read it; empty until needed after a licence came or
    // went, or the file was read again.
    std::unordered_map<unsigned long, size_t> m_licenceOrder;
    // The parent of the entries a delete command is deleting, or null once a change removed it.
    HTREEITEM m_hDeleteParent = nullptr;
    // The view itself moves the caret (after a delete): a plain selection whatever keys are held.
    BOOL m_bCaretByProgram = FALSE;
    // During a drag: the item the pointer has rested on and for how many ticks of the drag timer, and the
    // pointer's place in the view's client area. The timer scrolls the tree near its edges and opens a
    // collapsed entry the pointer rests on, so every entry can be reached as a drop target.
    HTREEITEM m_hDragHover = nullptr;
    int m_nDragHoverTicks = 0;
    CPoint m_ptDrag;
    // The last find: its text (empty before the first) and its kind (-1 any).
    CString m_strFind;
    int m_nFindKind = -1;

    // Where a change touches the tree (hints 2 to 5, applied by ApplyUpdate).
    void ApplyNewLicence(unsigned long dwLicense);
    void ApplyDelete(int nKind, unsigned long dwID, BOOL bPurge);
    void ApplyMembership(BOOL bAdd, unsigned long dwLicense, int nKind, unsigned long dwMember, BOOL bPurge);
    // The items that list the licence: the one at the top in the view by licence, else one under each of its
    // infobases or users.
    const std::vector<HTREEITEM>& ListingsOf(unsigned long dwLicense);
    // The rows of a walk through the document, in its order; false (the error shown) when it failed.
    bool WalkRows(int nKind, unsigned long dwID, int nChildKind, std::vector<CEnumRow>& rows);
    // The rows a build reads for the children of an item, in the build's order; those of a licence.
    bool BuildRowsOf(HTREEITEM hItem, std::vector<CEnumRow>& rows);
    bool LicenceRows(unsigned long dwLicense, std::vector<CEnumRow>& rows);
    // The child of hParent that stands for the user shown under this text, or null.
    HTREEITEM FindUserChild(HTREEITEM hParent, unsigned long dwUser, const CString& strText) const;
    // Where a build puts an entry that is not a licence among the children of hParent, leaving hSelf (the
    // entry's own item, or null) out: after the sibling returned (or TVI_FIRST), or TVI_SORT when no sibling
    // shows a text that collates equal to its text.
    HTREEITEM SortedBuildPlace(HTREEITEM hParent, const CEnumRow& row, HTREEITEM hSelf);
    // Inserts an entry under hParent at the place a build gives it, with its subtree.
    HTREEITEM InsertAtBuildPlace(HTREEITEM hParent, const CEnumRow& row);
    // A licence's place in the file's order of licences (the walk of them all), which lists the licences of an
    // infobase or a user too; false when the file does not list it.
    bool LicenceOrder(unsigned long dwLicense, size_t& nOrder);
    // Removes a top-level item of the view-by kind that is left without licences (its entry has left the file).
    void RemoveIfEmptyTop(HTREEITEM hTop, BOOL bPurge);
    // In the view by infobase an infobase is listed under the first of its licences' titles: after a change of
    // its licences that title may be another.
    void RefreshTopNfoTitle(unsigned long dwNfo);
    // Inserts the item of one entry without its subtree: its text in this mode (under a licence an infobase's
    // text starts with a space, so that infobases sort before users) at its place (licences in the
    // document's order, everything else sorted).
    HTREEITEM InsertEntryItem(HTREEITEM hParent, const char* pszName, int nKind, unsigned long dwID);
    // Where a licence inserted outside a build goes among its siblings: after the last that comes before it
    // in the store's order (a licence an undo brings back returns to its place).
    HTREEITEM LicencePlace(HTREEITEM hParent, unsigned long dwLicense);
    // The same after a given sibling (or TVI_FIRST, TVI_LAST, TVI_SORT).
    // hLike: an item of the same entry elsewhere, whose text the new one takes (not looked up again).
    HTREEITEM InsertEntryItemAfter(HTREEITEM hParent, const char* pszName, int nKind, unsigned long dwID,
                                   HTREEITEM hInsertAfter, HTREEITEM hLike = nullptr);
    // A licence with its members (leaves in this mode), in one insertion; phLikes (or null): for each member
    // an item of it elsewhere, as for InsertEntryItemAfter.
    HTREEITEM InsertEntryWithMembers(HTREEITEM hParent, const CEnumRow& row, HTREEITEM hInsertAfter,
                                     const std::vector<CEnumRow>& members, const HTREEITEM* phLikes = nullptr);
    // The text an entry shows in this mode.
    CString EntryItemText(int nKind, const char* pszName) const;
    // The same for entries an enumeration gave, under one parent in one batch.
    void InsertEntryItems(HTREEITEM hParent, const std::vector<CEnumRow>& rows);
    // Whether the item is hAncestor or lies inside its subtree.
    BOOL IsItemWithin(HTREEITEM hItem, HTREEITEM hAncestor) const;
    // The first of the siblings of an item: the children of its parent, or the top-level items.
    HTREEITEM FirstSibling(HTREEITEM hItem) const;
    // The items directly under hParent (null: the top level) that stand for the user, in tree order, found
    // by text among children sorted by text (a licence's members, the top level by user).
    std::vector<HTREEITEM> FindSortedUser(HTREEITEM hParent, unsigned long dwUser) const;

    void OnSize(UINT nType, int cx, int cy);
    void OnSelchangeViewBy(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelchangingTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelchangedTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClickTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnReturnTree(NMHDR* pNMHDR, LRESULT* pResult);
    // Ctrl+PgDn and Ctrl+PgUp switch to the next and the previous view-by mode; Escape ends a drag.
    void OnKeydownTree(NMHDR* pNMHDR, LRESULT* pResult);
    // Switches to a view-by mode as the tab strip does.
    void SetViewBy(int nViewBy);
    // Gives the caret to the entry that took the place of a deleted one among the parent's children (the
    // one at nRow, else the last), or to the parent when none is left.
    void MoveCaretAfterDelete(HTREEITEM hParent, int nRow);

    // Whether the current login may change entries of the kind: users with level 1 or 2, the rest with 1.
    BOOL HasEditAccess(int nKind) const;
    // Drag feedback for the item under the mouse: its drop highlight and the copy or move cursor by the keys
    // held, or no highlight and the no-drop cursor.
    void ShowDragFeedback(HTREEITEM hTarget);
    // Ends a drag whose capture was taken away: no drop, the highlight gone and the cursor as it was.
    void CancelDrag();
    // Shows the context menu of the item's kind at the top-right corner of its label.
    void ShowContextMenu(HTREEITEM hItem);

    void OnEditCopy();
    void OnEditPaste();
    void OnEditDelete();
    void OnUpdateEditCopyDelete(CCmdUI* pCmdUI);
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    void OnEditContextMenu();
    void OnBegindragTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnCaptureChanged(CWnd* pWnd);
    void OnTimer(UINT_PTR nIDEvent);
    // Points the drag feedback at whatever lies under the pointer now.
    void UpdateDragTarget();
    void OnRclickTree(NMHDR* pNMHDR, LRESULT* pResult);

    // Find: the dialog, then the next or previous match in tree order, which becomes the one selected
    // entry; the status bar tells its place among all matches.
    void OnEditFind();
    void OnEditFindNext();
    void OnEditFindPrevious();
    void FindAndSelect(BOOL bBackward);

    // After Edit > Reload: the tree built again in the same mode, with the entries that were expanded
    // expanded again and the selection kept where its entries still exist.
    void RebuildKeepingState();
    // While the document announces a reload's licences (hints 6 and 3) the tree waits for the rebuild that
    // follows: TRUE for such a hint, after the clipboard has forgotten a licence that went.
    BOOL SkipsHintOfReload(LPARAM lHint, const CLCFDocUpdate* pUpdate);

    DECLARE_MESSAGE_MAP()
};
