// Building the tree from the document, eagerly and in full, depth first.
#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "afxres.h"
#include "cdialog.h"
#include "cframewnd.h"
#include "cursors.h"
#include "inputwait.h"
#include "lcfdoc.h"
#include "lcfview.h"
#include "resource.h"

// One build of the tree under way. In modes 1 and 2 a licence is listed under every infobase or user it
// includes, and each of its occurrences shows the same members: they are read from the document once per
// build, and the later occurrences take copies of the first one's items. A build that keeps the user waiting longer
// than 0.4 s (counted from the command that asked for it, or from the program's start) shows the
// wait cursor and says on the status bar what is being loaded, until it ends; from then on it lets the windows paint
// now and then, with the user's input and close requests dropped, so that nothing reaches the tree while it is half
// built.
class CLCFView::CBuildRows {
public:
    CBuildRows(CLCFView* pView, CWaitCursor* pWait) : m_pView(pView), m_pWait(pWait), m_start(AfxWaitingSince()) {}
    ~CBuildRows() {
        if (m_bShown)
            ShowStatus(AFX_IDS_IDLEMESSAGE);
    }
    CBuildRows(const CBuildRows&) = delete;
    CBuildRows& operator=(const CBuildRows&) = delete;

    // Called for the items inserted; looks at the clock now and then.
    void Tick(unsigned nItems = 1) {
        const unsigned nBefore = m_nTicks;
        m_nTicks += nItems;
        if (nBefore / 256 == m_nTicks / 256)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (m_bShown) {
            if (now - m_lastPaint >= std::chrono::milliseconds(200)) {
                m_lastPaint = now;
                CInputDiscardingWait::PaintPending();
            }
            return;
        }
        if (now - m_start < std::chrono::milliseconds(400))
            return;
        m_bShown = true;
        m_pInputWait = std::make_unique<CInputDiscardingWait>();
        // At the program's start the main window is not shown yet: it shows now, with the status text, and
        // the tree's frame follows when its tree stands.
        CWnd* pMain = AfxGetMainWnd();
        if (pMain && !pMain->IsWindowVisible())
            pMain->ShowWindow(SW_SHOW);
        CString strText;
        AfxFormatString1(strText, IDS_LOADING_TREE, m_pView->GetDocument()->GetTitle());
        ShowStatus(strText);
        if (m_pWait)
            m_pWait->Restore();
        m_lastPaint = now;
        CInputDiscardingWait::PaintPending();
    }

    using Row = CEnumRow;
    using Rows = std::vector<CEnumRow>;
    // The item of a licence whose members of a kind were read in this build and inserted under it, or null.
    HTREEITEM Find(unsigned long dwLicense, int nChildKind) const {
        auto it = m_items.find({dwLicense, nChildKind});
        return it == m_items.end() ? nullptr : it->second;
    }
    void Add(unsigned long dwLicense, int nChildKind, HTREEITEM hItem) { m_items[{dwLicense, nChildKind}] = hItem; }

    // The first item this build inserted for an entry (licence, infobase or user): a later item of the same
    // entry shows the same text, and takes that item's label instead of looking it up.
    HTREEITEM Like(int nKind, unsigned long dwID) const {
        if (nKind < 0 || nKind >= LCFITEM_FILE)
            return nullptr;
        const std::vector<HTREEITEM>& items = m_likes[nKind];
        return dwID < items.size() ? items[dwID] : nullptr;
    }
    void NoteItem(int nKind, unsigned long dwID, HTREEITEM hItem) {
        if (nKind < 0 || nKind >= LCFITEM_FILE || dwID > std::numeric_limits<DWORD>::max())
            return;
        std::vector<HTREEITEM>& items = m_likes[nKind];
        if (dwID >= items.size())
            items.resize(size_t(dwID) + 1, nullptr); // identifiers are handed out densely from 1
        if (!items[dwID])
            items[dwID] = hItem;
    }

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
    CWaitCursor* m_pWait;
    std::chrono::steady_clock::time_point m_start, m_lastPaint;
    unsigned m_nTicks = 0;
    bool m_bShown = false;
    // Input is dropped from the first paint on, until the build ends (after the status text went back).
    std::unique_ptr<CInputDiscardingWait> m_pInputWait;
    // Nothing is deleted while the tree is built, so these items live until it ends.
    std::map<std::pair<unsigned long, int>, HTREEITEM> m_items;
    std::vector<HTREEITEM> m_likes[LCFITEM_FILE];
};

namespace {
// What the enumeration callback needs: the entries it was given so far, to go under one item in one batch.
struct PopulateContext {
    CLCFView::CBuildRows::Rows rows;
};
static_assert(sizeof(long) >= sizeof(PopulateContext*));

// Under a licence infobases and users are sorted together: the space puts the infobases first.
CString EntryText(int nViewBy, int nKind, const char* pszName) {
    std::string text;
    if (nViewBy == LCFITEM_LICENSE && nKind == LCFITEM_NFO)
        text.push_back(' ');
    text.append(pszName ? pszName : "");
    return CString(std::move(text));
}

TVINSERTSTRUCT EntryInsert(HTREEITEM hParent, const char* pszText, int nKind, unsigned long dwID) {
    TVINSERTSTRUCT is{};
    is.hParent = hParent ? hParent : TVI_ROOT;
    // Licences keep the document's order; everything else takes the tree's sorted place.
    is.hInsertAfter = nKind == LCFITEM_LICENSE ? TVI_LAST : TVI_SORT;
    is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    is.item.pszText = const_cast<char*>(pszText);
    is.item.iImage = nKind;
    is.item.iSelectedImage = nKind;
    is.item.state = nKind == LCFITEM_FILE ? TVIS_EXPANDED : 0;
    is.item.stateMask = TVIS_FOCUSED | TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    is.item.lParam = LPARAM(dwID);
    return is;
}
} // namespace

void CLCFView::PopulateTree() {
    CWaitCursor wait;
    m_hFirstSelected = nullptr;
    m_hLastSelected = nullptr;
    m_nSelected = 0;
    m_hCaretByPress = nullptr;
    m_copyBuf.DropItems();
    m_listings.clear();

    // The tree paints once, when it is complete; its walks read the file in one transaction. Whatever the
    // hints insert afterwards is read after it, never kept from before.
    GetDocument()->ForgetKeptMembers();
    CLCFDoc::CReadScope reading(GetDocument(), TRUE);
    CBuildRows build(this, &wait);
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
        // A user shows the name its enumeration hands on (a guest's display name), as a build shows it.
        if (nKind == LCFITEM_USER)
            strName = CLCFDoc::UserShownName(strName);
        pszName = strName;
    }
    if (HTREEITEM hItem = InsertEntryItem(hParent, pszName, nKind, dwID))
        PopulateSubtree(hItem);
}

HTREEITEM CLCFView::InsertEntryItem(HTREEITEM hParent, const char* pszName, int nKind, unsigned long dwID) {
    const CString strText = EntryText(m_nViewBy, nKind, pszName);
    TVINSERTSTRUCT is = EntryInsert(hParent, strText, nKind, dwID);
    if (m_pBuildRows)
        m_pBuildRows->Tick();
    else if (nKind == LCFITEM_LICENSE)
        is.hInsertAfter = LicencePlace(hParent, dwID);
    return m_tree.InsertItem(&is);
}

HTREEITEM CLCFView::InsertEntryItemAfter(HTREEITEM hParent, const char* pszName, int nKind, unsigned long dwID,
                                         HTREEITEM hInsertAfter, HTREEITEM hLike) {
    const CString strText = EntryText(m_nViewBy, nKind, pszName);
    TVINSERTSTRUCT is = EntryInsert(hParent, strText, nKind, dwID);
    is.hInsertAfter = hInsertAfter;
    return m_tree.InsertItem(&is, hLike);
}

HTREEITEM CLCFView::InsertEntryWithMembers(HTREEITEM hParent, const CEnumRow& row, HTREEITEM hInsertAfter,
                                           const std::vector<CEnumRow>& members, const HTREEITEM* phLikes) {
    const CString strText = EntryText(m_nViewBy, row.nKind, row.name.c_str());
    TVINSERTSTRUCT is = EntryInsert(hParent, strText, row.nKind, row.dwID);
    is.hInsertAfter = hInsertAfter;
    std::vector<CString> texts;
    std::vector<TVINSERTSTRUCT> items;
    texts.reserve(members.size());
    items.reserve(members.size());
    for (const CEnumRow& member : members) {
        texts.push_back(EntryText(m_nViewBy, member.nKind, member.name.c_str()));
        items.push_back(EntryInsert(nullptr, texts.back(), member.nKind, member.dwID));
    }
    return m_tree.InsertItemWithChildren(&is, items.data(), int(items.size()), nullptr, phLikes);
}

CString CLCFView::EntryItemText(int nKind, const char* pszName) const {
    return EntryText(m_nViewBy, nKind, pszName);
}

void CLCFView::InsertEntryItems(HTREEITEM hParent, const CBuildRows::Rows& rows) {
    // One batch: the places come out as inserting the entries one by one would give them. An entry shows its
    // name as it is, unless its text takes a space in front (kept in texts, which never moves meanwhile).
    std::vector<CString> texts;
    std::vector<TVINSERTSTRUCT> items;
    items.reserve(rows.size());
    if (m_nViewBy == LCFITEM_LICENSE)
        texts.reserve(size_t(std::count_if(rows.begin(), rows.end(),
                                           [](const CBuildRows::Row& row) { return row.nKind == LCFITEM_NFO; })));
    for (const CBuildRows::Row& row : rows) {
        if (m_nViewBy == LCFITEM_LICENSE && row.nKind == LCFITEM_NFO) {
            texts.push_back(EntryText(m_nViewBy, row.nKind, row.name.c_str()));
            items.push_back(EntryInsert(hParent, texts.back(), row.nKind, row.dwID));
        } else {
            items.push_back(EntryInsert(hParent, row.name.c_str(), row.nKind, row.dwID));
        }
    }
    std::vector<HTREEITEM> handles(items.size());
    if (!m_pBuildRows) {
        m_tree.InsertItems(items.data(), int(items.size()), handles.data());
        return;
    }
    m_pBuildRows->Tick(unsigned(items.size()));
    std::vector<HTREEITEM> likes(rows.size());
    for (size_t k = 0; k < rows.size(); ++k)
        likes[k] = m_pBuildRows->Like(rows[k].nKind, rows[k].dwID);
    m_tree.InsertItems(items.data(), int(items.size()), handles.data(), likes.data());
    for (size_t k = 0; k < rows.size(); ++k)
        if (!likes[k])
            m_pBuildRows->NoteItem(rows[k].nKind, rows[k].dwID, handles[k]);
}

int CLCFView::PopulateTreeCallback(const char* pszName, int nKind, unsigned long dwID, long lContext) {
    reinterpret_cast<PopulateContext*>(lContext)->rows.push_back({pszName ? pszName : "", nKind, dwID});
    return 1;
}

void CLCFView::PopulateSubtree(HTREEITEM hItem) {
    const int nKind = TreeItemKind(hItem);
    const unsigned long dwID = TreeItemID(hItem);
    if (nKind != LCFITEM_FILE && nKind != LCFITEM_LICENSE && nKind != m_nViewBy)
        return; // a leaf

    CLCFDoc* pDoc = GetDocument();
    PopulateContext context;
    const long lContext = reinterpret_cast<long>(&context);
    int nResult = 0;
    if (nKind == LCFITEM_FILE) {
        nResult = pDoc->LcfItemEnum(LCFITEM_FILE, dwID, m_nViewBy, PopulateTreeCallback, lContext);
    } else if (nKind == LCFITEM_LICENSE && m_pBuildRows && m_pBuildRows->m_bKeepRows) {
        // Modes 1 and 2 list one kind of member under a licence; a licence met before in this build gives
        // its rows again, one met the first time is read and kept.
        const int nChildKind = m_nViewBy == LCFITEM_NFO ? LCFITEM_USER : LCFITEM_NFO;
        if (HTREEITEM hFirst = m_pBuildRows->Find(dwID, nChildKind)) {
            // The members as its first item shows them, copied.
            const int nCopied = m_tree.CopyChildItems(hFirst, hItem);
            if (nCopied > 0)
                m_pBuildRows->Tick(unsigned(nCopied));
            return; // a licence's members are leaves
        }
        nResult = pDoc->LcfItemEnum(nKind, dwID, nChildKind, PopulateTreeCallback, lContext);
        if (nResult == 0)
            m_pBuildRows->Add(dwID, nChildKind, hItem);
    } else if (nKind == LCFITEM_LICENSE) {
        // A licence a hint inserts (under each user pasted onto it, in mode 2) shows the members the document
        // kept from its last walk of them, while they are unchanged.
        const auto walk = m_pBuildRows ? &CLCFDoc::LcfItemEnum : &CLCFDoc::LcfItemEnumKept;
        if (m_nViewBy != LCFITEM_NFO)
            nResult = (pDoc->*walk)(nKind, dwID, LCFITEM_NFO, PopulateTreeCallback, lContext);
        if (nResult == 0 && m_nViewBy != LCFITEM_USER)
            nResult = (pDoc->*walk)(nKind, dwID, LCFITEM_USER, PopulateTreeCallback, lContext);
    } else {
        nResult = pDoc->LcfItemEnum(nKind, dwID, LCFITEM_LICENSE, PopulateTreeCallback, lContext);
    }
    InsertEntryItems(hItem, context.rows);
    if (nResult != 0) {
        // The entries given so far stay; the siblings are built as usual.
        CLCFDoc::DisplayLastError();
        return;
    }
    // Children that are leaves build nothing: a batch of only leaves is not walked again.
    const auto isBranch = [this](const CEnumRow& row) {
        return row.nKind == LCFITEM_FILE || row.nKind == LCFITEM_LICENSE || row.nKind == m_nViewBy;
    };
    if (std::none_of(context.rows.begin(), context.rows.end(), isBranch))
        return;
    for (HTREEITEM hChild = m_tree.GetChildItem(hItem); hChild; hChild = m_tree.GetNextSiblingItem(hChild))
        PopulateSubtree(hChild);
}

void CLCFView::OnSelchangeViewBy(NMHDR*, LRESULT* pResult) {
    m_nViewBy = m_tabViewBy.GetCurSel();
    PopulateTree();
    *pResult = 0;
}
