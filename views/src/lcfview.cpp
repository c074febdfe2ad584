// The tree view's form: its controls, layout, the user line, the active entry and double-click.
#include "lcfview.h"

#include "cdialog.h"
#include "lcfdoc.h"
#include "resource.h"
#include "vmnet.h"

IMPLEMENT_DYNCREATE(CLCFView, CBaseFormView)

BEGIN_MESSAGE_MAP(CLCFView, CBaseFormView)
ON_WM_SIZE()
ON_NOTIFY(TCN_SELCHANGE, IDC_VIEWBY, &CLCFView::OnSelchangeViewBy)
ON_NOTIFY(TVN_SELCHANGING, IDC_TREE, &CLCFView::OnSelchangingTree)
ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, &CLCFView::OnSelchangedTree)
ON_NOTIFY(NM_CLICK, IDC_TREE, &CLCFView::OnClickTree)
ON_NOTIFY(NM_DBLCLK, IDC_TREE, &CLCFView::OnDblclkTree)
ON_NOTIFY(NM_RETURN, IDC_TREE, &CLCFView::OnReturnTree)
ON_NOTIFY(TVN_KEYDOWN, IDC_TREE, &CLCFView::OnKeydownTree)
ON_COMMAND(ID_EDIT_COPY, &CLCFView::OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CLCFView::OnUpdateEditCopyDelete)
ON_COMMAND(ID_EDIT_PASTE, &CLCFView::OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, &CLCFView::OnUpdateEditPaste)
ON_COMMAND(ID_EDIT_DELETE, &CLCFView::OnEditDelete)
ON_UPDATE_COMMAND_UI(ID_EDIT_DELETE, &CLCFView::OnUpdateEditCopyDelete)
ON_COMMAND(ID_EDIT_CONTEXTMENU, &CLCFView::OnEditContextMenu)
ON_NOTIFY(TVN_BEGINDRAG, IDC_TREE, &CLCFView::OnBegindragTree)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CAPTURECHANGED()
ON_WM_TIMER()
ON_NOTIFY(NM_RCLICK, IDC_TREE, &CLCFView::OnRclickTree)
ON_COMMAND(ID_EDIT_FIND, &CLCFView::OnEditFind)
ON_COMMAND(ID_EDIT_FIND_NEXT, &CLCFView::OnEditFindNext)
ON_COMMAND(ID_EDIT_FIND_PREVIOUS, &CLCFView::OnEditFindPrevious)
END_MESSAGE_MAP()

namespace {
constexpr COLORREF kTransparent = 0x0000FF00; // pure green, RGB(0, 255, 0)
constexpr int kImageWidth = 16;
constexpr int kUserNameSize = 32;
} // namespace

CLCFView::CLCFView() : CBaseFormView(IDD_LCFVIEW) {}

CLCFView::~CLCFView() = default;

CLCFDoc* CLCFView::GetDocument() const {
    return static_cast<CLCFDoc*>(m_pDocument);
}

void CLCFView::DoDataExchange(CDataExchange* pDX) {
    CBaseFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VIEWBY, m_tabViewBy);
    DDX_Control(pDX, IDC_TREE, m_tree);
}

void CLCFView::OnInitialUpdate() {
    CBaseFormView::OnInitialUpdate();
    ResizeParentToFit(TRUE);
    // The controls follow the window down to the smallest size ResizeControls keeps: only below that does
    // the form scroll, so a small window (a notice bar above it, a small or scaled screen) shows no scroll bars.
    const LONG lBaseUnits = GetDialogBaseUnits();
    SetScrollSizes(MM_TEXT, CSize(10 * LOWORD(lBaseUnits), 8 * HIWORD(lBaseUnits)));

    CRect rectClient;
    GetClientRect(&rectClient);
    ResizeControls(rectClient.right, rectClient.bottom, TRUE);

    // One image per kind, shared by the tree and the tabs.
    m_imageList.Create(IDB_ITEMKINDS, kImageWidth, 0, kTransparent, IDB_ITEMKINDS_LARGE);
    m_tree.SetImageList(&m_imageList, TVSIL_NORMAL);
    m_tabViewBy.SetImageList(&m_imageList);

    const UINT idTabCaptions[] = {IDS_VIEWBY_LICENSES, IDS_VIEWBY_NFOS, IDS_VIEWBY_USERS};
    for (int nTab = 0; nTab < 3; ++nTab) {
        CString strCaption;
        strCaption.LoadString(idTabCaptions[nTab]);
        m_tabViewBy.InsertItem(nTab, strCaption, nTab);
    }
    m_tabViewBy.SetCurSel(m_nViewBy);

    // The owner of the control file, else the user this program runs as.
    char szUser[kUserNameSize] = "";
    VMNet_GetUser(GetDocument()->GetPathName(), szUser, kUserNameSize);
    if (szUser[0] == '\0')
        VMNet_GetUser(nullptr, szUser, kUserNameSize);
    CString strLine;
    if (szUser[0] != '\0')
        AfxFormatString1(strLine, IDS_USERLINE, szUser);
    else
        strLine.LoadString(IDS_USERLINE_UNKNOWN);
    SetDlgItemText(IDC_USERLINE, strLine);

    PopulateTree();
}

void CLCFView::ResizeControls(int cx, int cy, int bRepaint) {
    const LONG lBaseUnits = GetDialogBaseUnits();
    const int bx = LOWORD(lBaseUnits);
    const int by = HIWORD(lBaseUnits);
    if (cx < 10 * bx)
        cx = 10 * bx;
    if (cy < 8 * by)
        cy = 8 * by;

    if (m_tabViewBy.m_hWnd)
        m_tabViewBy.MoveWindow(0, 0, cx, cy - by, bRepaint);
    // The tree covers the tab strip's display area.
    if (m_tree.m_hWnd)
        m_tree.MoveWindow(bx / 2, 15 * by / 8, cx - 2 * (bx / 2), cy - 15 * by / 8 - bx / 2 - by, bRepaint);
    if (CWnd* pUserLine = GetDlgItem(IDC_USERLINE))
        pUserLine->MoveWindow(bx / 2, cy - by, cx - bx / 2, by, bRepaint);
}

void CLCFView::OnSize(UINT nType, int cx, int cy) {
    // The controls follow the window; the form's own scrolling is left out of it.
    if (nType == SIZE_RESTORED || nType == SIZE_MAXIMIZED)
        ResizeControls(cx, cy, FALSE);
}

unsigned long CLCFView::GetActiveID(int nKind) {
    if (m_nSelected != 1)
        return 0;
    HTREEITEM hItem = m_hFirstSelected ? m_hFirstSelected : m_tree.GetSelectedItem();
    // A Ctrl-click may have taken the anchor out of the selection: the walk then starts at the one sibling
    // that is selected, so that a command acts only on what the user selected.
    if (m_hFirstSelected && !HasSelectedLook(m_hFirstSelected)) {
        hItem = nullptr;
        for (HTREEITEM h = FirstSibling(m_hFirstSelected); h; h = m_tree.GetNextSiblingItem(h)) {
            if (!HasSelectedLook(h))
                continue;
            if (hItem)
                return 0;
            hItem = h;
        }
    }
    for (; hItem; hItem = m_tree.GetParentItem(hItem))
        if (TreeItemKind(hItem) == nKind)
            return TreeItemID(hItem);
    return 0;
}

void CLCFView::OnDblclkTree(NMHDR*, LRESULT* pResult) {
    if (HTREEITEM hItem = m_tree.GetSelectedItem()) {
        const int nKind = TreeItemKind(hItem);
        if (nKind == LCFITEM_FILE)
            PostMessage(WM_COMMAND, ID_GLOBAL_EDIT, 0);
        else if (nKind == LCFITEM_LICENSE)
            PostMessage(WM_COMMAND, ID_LICENSE_EDIT, 0);
    }
    *pResult = 1; // a double-click never expands or collapses
}

// Enter on the selected item does what a double-click on it does.
void CLCFView::OnReturnTree(NMHDR* pNMHDR, LRESULT* pResult) {
    OnDblclkTree(pNMHDR, pResult);
}

void CLCFView::OnKeydownTree(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const WORD wVKey = reinterpret_cast<NMTVKEYDOWN*>(pNMHDR)->wVKey;
    if (wVKey == VK_ESCAPE && m_bDragging) {
        ReleaseCapture(); // the lost capture ends the drag with nothing dropped
        return;
    }
    // Ctrl+Tab stays the switch between windows; Ctrl+PgDn and Ctrl+PgUp go through the tabs.
    if ((wVKey == VK_NEXT || wVKey == VK_PRIOR) && GetKeyState(VK_CONTROL) < 0 && !m_bDragging) {
        const int nModes = m_tabViewBy.GetItemCount();
        if (nModes > 0)
            SetViewBy((m_nViewBy + (wVKey == VK_NEXT ? 1 : nModes - 1)) % nModes);
    }
}

void CLCFView::SetViewBy(int nViewBy) {
    m_tabViewBy.SetCurSel(nViewBy);
    LRESULT lResult = 0;
    OnSelchangeViewBy(nullptr, &lResult);
}

int CLCFView::TreeItemKind(HTREEITEM hItem) const {
    int nImage = 0, nSelectedImage = 0;
    m_tree.GetItemImage(hItem, nImage, nSelectedImage);
    return nImage;
}

unsigned long CLCFView::TreeItemID(HTREEITEM hItem) const {
    return static_cast<unsigned long>(m_tree.GetItemData(hItem));
}

std::vector<HTREEITEM> CLCFView::FindSortedUser(HTREEITEM hParent, unsigned long dwUser) const {
    // A user is shown under the name its enumeration handed on, or under its stored name where the view
    // inserted it by identifier (after a paste or a hint): both runs of equal text are looked through.
    CString strStored;
    GetDocument()->LcfItemReadName(LCFITEM_USER, dwUser, &strStored);
    const CString strShown = CLCFDoc::UserShownName(strStored);
    std::vector<HTREEITEM> found;
    for (const CString& strText : {strShown, strStored}) {
        for (HTREEITEM h = m_tree.FindSortedChild(hParent, strText);
             h && AfxCollate(m_tree.GetItemText(h), strText) == 0; h = m_tree.GetNextSiblingItem(h))
            if (TreeItemKind(h) == LCFITEM_USER && TreeItemID(h) == dwUser)
                found.push_back(h);
        if (strShown == strStored)
            break;
    }
    return found;
}

BOOL CLCFView::HasSelectedLook(HTREEITEM hItem) const {
    return hItem && (m_tree.GetItemState(hItem, TVIS_SELECTED) & TVIS_SELECTED) != 0;
}

void CLCFView::SetSelectedLook(HTREEITEM hItem, BOOL bSelected) {
    if (hItem)
        m_tree.SetItemState(hItem, bSelected ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

BOOL CLCFView::IsItemWithin(HTREEITEM hItem, HTREEITEM hAncestor) const {
    for (; hItem; hItem = m_tree.GetParentItem(hItem))
        if (hItem == hAncestor)
            return TRUE;
    return FALSE;
}

HTREEITEM CLCFView::FirstSibling(HTREEITEM hItem) const {
    HTREEITEM hParent = m_tree.GetParentItem(hItem);
    return hParent ? m_tree.GetChildItem(hParent) : m_tree.GetRootItem();
}
