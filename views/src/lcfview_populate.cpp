// Building the tree from the document, eagerly and in full, depth first.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "afxres.h"
#include "cdialog.h"
#include "cframewnd.h"
#include "cursors.h"
#include "lcfdoc.h"
#include "lcfview.h"
#include "resource.h"

// One build of the tree under way. In modes 1 and 2 a licence is listed under every infobase or user it
// includes, and each of its occurrences shows the same members: they are read from the document once per
// build and inserted from the rows kept here afterwards. A build that takes longer than half a second says
// on the status bar what is being loaded, until it ends.
class CLCFView::CBuildRows {
public:
    explicit CBuildRows(CLCFView* pView) : m_pView(pView), m_start(std::chrono::steady_clock::now()) {}
    ~CBuildRows() {
        if (m_bShown)
            ShowStatus(AFX_IDS_IDLEMESSAGE);
    }
    CBuildRows(const CBuildRows&) = delete;
    CBuildRows& operator=(const CBuildRows&) = delete;

    // Called for every item inserted; looks at the clock now and then.
    void Tick() {
        if (m_bShown || ++m_nTicks % 1024 != 0)
            return;
        if (std::chrono::steady_clock::now() - m_start < std::chrono::milliseconds(500))
            return;
        m_bShown = true;
        CString strText;
        AfxFormatString1(strText, IDS_LOADING_TREE, m_pView->GetDocument()->GetTitle());
        ShowStatus(strText);
    }

    struct Row {
        std::string name;
        int nKind;
        unsigned long dwID;
    };
    using Rows = std::vector<Row>;
    // The rows of (licence, child kind), or null when they are not read yet.
    const Rows* Find(unsigned long dwLicense, int nChildKind) const {
        auto it = m_rows.find({dwLicense, nChildKind});
        return it == m_rows.end() ? nullptr : &it->second;
    }
    Rows& Add(unsigned long dwLicense, int nChildKind) { return m_rows[{dwLicense, nChildKind}]; }

    // Whether the licences' members are kept (modes 1 and 2).
    bool m_bKeepRows = false;

private:
    // The status bar is painted at once: the build holds the event loop until it ends.
    template <class TEXT> void ShowStatus(TEXT text) {
        CFrameWnd* pFrame = m_pView->GetParentFrame();
        if (!pFrame)
            return;
        pFrame->SetMessageText(text);
        if (CWnd* pBar = pFrame->GetMessageBar())
            pBar->UpdateWindow();
    }

    CLCFView* m_pView;
    std::chrono::steady_clock::time_point m_start;
    unsigned m_nTicks = 0;
    bool m_bShown = false;
    std::map<std::pair<unsigned long, int>, Rows> m_rows;
};

namespace {
// What the enumeration callback needs: the view, the item the entries go under, and where a licence's
// members are kept for the rest of the build (null when they are not kept).
struct PopulateContext {
    CLCFView* pView;
    HTREEITEM hParent;
    CLCFView::CBuildRows::Rows* pKeep;
};
static_assert(sizeof(long) >= sizeof(PopulateContext*));
} // namespace

void CLCFView::PopulateTree() {
    CWaitCursor wait;
    m_hFirstSelected = nullptr;
    m_hLastSelected = nullptr;
    m_nSelected = 0;
    m_hCaretByPress = nullptr;
    m_copyBuf.DropItems();

    // The tree paints once, when it is complete; its walks read the file in one transaction.
    CLCFDoc::CReadScope reading(GetDocument());
    CBuildRows build(this);
    build.m_bKeepRows = m_nViewBy != LCFITEM_LICENSE;
    m_pBuildRows = &build;
    m_tree.SetRedraw(FALSE);
    m_tree.DeleteAllItems();
    InsertAndPopulateTree(nullptr, nullptr, LCFITEM_FILE, 0);
    m_pBuildRows = nullptr;
    m_tree.SetRedraw(TRUE);
    m_tree.Invalidate();
}

void CLCFView::InsertAndPopulateTree(HTREEITEM hParent, const char* pszName, int nKind, unsigned long dwID) {
    CString strName;
    if (!pszName) {
        if (GetDocument()->LcfItemReadName(nKind, dwID, &strName) != 0) {
            CLCFDoc::DisplayLastError();
            return;
        }
        pszName = strName;
    }
    if (HTREEITEM hItem = InsertEntryItem(hParent, pszName, nKind, dwID))
        PopulateSubtree(hItem);
}

HTREEITEM CLCFView::InsertEntryItem(HTREEITEM hParent, const char* pszName, int nKind, unsigned long dwID) {
    // Under a licence infobases and users are sorted together: the space puts the infobases first.
    CString strText;
    if (m_nViewBy == LCFITEM_LICENSE && nKind == LCFITEM_NFO)
        strText = " ";
    strText += pszName;

    const UINT nState = nKind == LCFITEM_FILE ? TVIS_EXPANDED : 0;
    const UINT nStateMask = TVIS_FOCUSED | TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    // Licences keep the document's order; everything else takes the tree's sorted place.
    HTREEITEM hInsertAfter = nKind == LCFITEM_LICENSE ? TVI_LAST : TVI_SORT;
    if (m_pBuildRows)
        m_pBuildRows->Tick();
    return m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE, strText, nKind,
                             nKind, nState, nStateMask, LPARAM(dwID), hParent ? hParent : TVI_ROOT, hInsertAfter);
}

int CLCFView::PopulateTreeCallback(const char* pszName, int nKind, unsigned long dwID, long lContext) {
    auto* pContext = reinterpret_cast<PopulateContext*>(lContext);
    pContext->pView->InsertEntryItem(pContext->hParent, pszName, nKind, dwID);
    if (pContext->pKeep)
        pContext->pKeep->push_back({pszName, nKind, dwID});
    return 1;
}

void CLCFView::PopulateSubtree(HTREEITEM hItem) {
    const int nKind = TreeItemKind(hItem);
    const unsigned long dwID = TreeItemID(hItem);
    if (nKind != LCFITEM_FILE && nKind != LCFITEM_LICENSE && nKind != m_nViewBy)
        return; // a leaf

    CLCFDoc* pDoc = GetDocument();
    PopulateContext context{this, hItem, nullptr};
    const long lContext = reinterpret_cast<long>(&context);
    int nResult = 0;
    if (nKind == LCFITEM_FILE) {
        nResult = pDoc->LcfItemEnum(LCFITEM_FILE, dwID, m_nViewBy, PopulateTreeCallback, lContext);
    } else if (nKind == LCFITEM_LICENSE && m_pBuildRows && m_pBuildRows->m_bKeepRows) {
        // Modes 1 and 2 list one kind of member under a licence; a licence met before in this build gives
        // its rows again, one met the first time is read and kept.
        const int nChildKind = m_nViewBy == LCFITEM_NFO ? LCFITEM_USER : LCFITEM_NFO;
        if (const CBuildRows::Rows* pRows = m_pBuildRows->Find(dwID, nChildKind)) {
            for (const CBuildRows::Row& row : *pRows)
                InsertEntryItem(hItem, row.name.c_str(), row.nKind, row.dwID);
            return; // a licence's members are leaves
        }
        CBuildRows::Rows kept;
        context.pKeep = &kept;
        nResult = pDoc->LcfItemEnum(nKind, dwID, nChildKind, PopulateTreeCallback, lContext);
        if (nResult == 0)
            m_pBuildRows->Add(dwID, nChildKind) = std::move(kept);
    } else if (nKind == LCFITEM_LICENSE) {
        if (m_nViewBy != LCFITEM_NFO)
            nResult = pDoc->LcfItemEnum(nKind, dwID, LCFITEM_NFO, PopulateTreeCallback, lContext);
        if (nResult == 0 && m_nViewBy != LCFITEM_USER)
            nResult = pDoc->LcfItemEnum(nKind, dwID, LCFITEM_USER, PopulateTreeCallback, lContext);
    } else {
        nResult = pDoc->LcfItemEnum(nKind, dwID, LCFITEM_LICENSE, PopulateTreeCallback, lContext);
    }
    if (nResult != 0) {
        // The items inserted so far stay; the siblings are built as usual.
        CLCFDoc::DisplayLastError();
        return;
    }
    for (HTREEITEM hChild = m_tree.GetChildItem(hItem); hChild; hChild = m_tree.GetNextSiblingItem(hChild))
        PopulateSubtree(hChild);
}

void CLCFView::OnSelchangeViewBy(NMHDR*, LRESULT* pResult) {
    m_nViewBy = m_tabViewBy.GetCurSel();
    PopulateTree();
    *pResult = 0;
}
