// The tree of a control file in its three shapes, the form around it, and double-click.
#include <QTreeWidget>

#include "cdialog.h"
#include "message_queue.h"
#include "resource.h"
#include "tree_view_fixture.h"
#include "vmnet.h"

namespace {

// Checks the tree as text and the form by its controls' contents and rectangles. In the text an
// item is its kind, a colon, its label and its children in braces, with kind 0 for a licence, 1
// for an infobase, 2 for a user and 3 for the control file. Modes are switched through the
// fixture, sizes are set by sending WM_SIZE, and a double-click is judged by the commands it
// leaves in the message queue, read before anything carries them out.
TEST_F(TreeViewTest, ShowsTheControlFileByLicenceByInfobaseAndByUser) {
    Open();
    const std::string title = m_pDoc->GetTitle().str();
    struct Case {
        int nMode;
        std::string tree;
    };
    // The last row repeats the first, to show that returning to mode 0 builds the same tree again.
    // An infobase has the leading space only directly under a licence: "1: Ledger" there,
    // "1:Ledger" at the top or under a user's licence.
    const Case cases[] = {
        // Licences in the file's order, their infobases (with the leading space) before their users.
        {0, "3:" + title + "{0:Sales{1: Ledger,2:alice,2:carol},0:Accounting{1: Ledger,1: Stock,2:alice,2:bob}," +
                "0:Warehouse{1: Stock,2:bob}}"},
        {1, "3:" + title + "{1:Ledger{0:Sales{2:alice,2:carol},0:Accounting{2:alice,2:bob}}," +
                "1:Stock{0:Accounting{2:alice,2:bob},0:Warehouse{2:bob}}}"},
        {2, "3:" + title + "{2:alice{0:Sales{1:Ledger},0:Accounting{1:Ledger,1:Stock}}," +
                "2:bob{0:Accounting{1:Ledger,1:Stock},0:Warehouse{1:Stock}},2:carol{0:Sales{1:Ledger}}}"},
        {0, "3:" + title + "{0:Sales{1: Ledger,2:alice,2:carol},0:Accounting{1: Ledger,1: Stock,2:alice,2:bob}," +
                "0:Warehouse{1: Stock,2:bob}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMode);
        // The first case skips the switch and so checks the mode the view opens in.
        if (m_pView->GetViewBy() != c.nMode)
            ChooseMode(m_pView, c.nMode);
        EXPECT_EQ(TabStrip()->GetCurSel(), c.nMode);
        EXPECT_EQ(Tree(), c.tree);
        // Every item carries its entry's identifier; only the control-file item is expanded.
        HTREEITEM hRoot = m_pView->GetTreeCtrl().GetRootItem();
        EXPECT_EQ(m_pView->TreeItemID(hRoot), 0u);
        EXPECT_TRUE(m_pView->GetTreeCtrl().GetItemState(hRoot, TVIS_EXPANDED) & TVIS_EXPANDED);
        for (HTREEITEM h = m_pView->GetTreeCtrl().GetChildItem(hRoot); h;
             h = m_pView->GetTreeCtrl().GetNextSiblingItem(h))
            EXPECT_FALSE(m_pView->GetTreeCtrl().GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED);
    }
    // The loop ended in mode 0, so these paths start with a licence.
    const unsigned long dwSales = m_pDoc->GetLicenseID("Sales");
    const unsigned long dwCarol = m_pDoc->GetUserID("carol");
    EXPECT_EQ(m_pView->TreeItemID(Item({"Sales"})), dwSales);
    EXPECT_EQ(m_pView->TreeItemID(Item({"Sales", "carol"})), dwCarol);
    CString strName;
    // The leading space belongs to the item's text in the tree; the name in the document has none.
    m_pDoc->LcfItemReadName(LCFITEM_NFO, m_pView->TreeItemID(Item({"Sales", " Ledger"})), &strName);
    EXPECT_EQ(strName, CString("Ledger"));
}

TEST_F(TreeViewTest, AnEmptyControlFileShowsOnlyItsOwnItemExpanded) {
    Open({});
    EXPECT_EQ(Tree(), "3:" + m_pDoc->GetTitle().str());
    HTREEITEM hRoot = m_pView->GetTreeCtrl().GetRootItem();
    EXPECT_TRUE(m_pView->GetTreeCtrl().GetItemState(hRoot, TVIS_EXPANDED) & TVIS_EXPANDED);
    // Each switch rebuilds the tree, and the control file's item must come back even with nothing
    // to put under it.
    for (int nMode : {1, 2}) {
        ChooseMode(m_pView, nMode);
        EXPECT_EQ(Tree(), "3:" + m_pDoc->GetTitle().str());
    }
}

TEST_F(TreeViewTest, TheFormHasItsTabsAndNamesTheUserOfTheFile) {
    Open({});
    ASSERT_EQ(TabStrip()->GetItemCount(), 3);
    // In the order of the mode numbers, which are also the tab positions and the image indexes.
    const UINT captions[] = {IDS_VIEWBY_LICENSES, IDS_VIEWBY_NFOS, IDS_VIEWBY_USERS};
    for (int nTab = 0; nTab < 3; ++nTab) {
        char szText[64] = "";
        TCITEM item{};
        // With TCIF_TEXT the control copies the caption into the caller's buffer, so the buffer
        // and its size must be set before the call.
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = szText;
        item.cchTextMax = sizeof szText;
        ASSERT_TRUE(TabStrip()->GetItem(nTab, &item));
        CString expected;
        expected.LoadString(captions[nTab]);
        EXPECT_EQ(CString(szText), expected);
        EXPECT_EQ(item.iImage, nTab);
    }
    CImageList* pImages = m_pView->GetTreeCtrl().GetImageList(TVSIL_NORMAL);
    ASSERT_NE(pImages, nullptr);
    EXPECT_EQ(pImages->GetImageCount(), 4) << "one image per kind";

    // The file was made by this process's user, who is its owner.
    char szOwner[32] = "";
    VMNet_GetUser(m_pDoc->GetPathName(), szOwner, sizeof szOwner);
    // An empty name would make the comparison below pass without showing that a user was found.
    ASSERT_NE(szOwner[0], '\0');
    CString expected;
    AfxFormatString1(expected, IDS_USERLINE, szOwner);
    CString line;
    m_pView->GetDlgItemText(IDC_USERLINE, line);
    EXPECT_EQ(line, expected);
}

TEST_F(TreeViewTest, TheControlsFollowTheWindowButNeverBelowTheSmallestLayout) {
    Open({});
    const LONG lUnits = GetDialogBaseUnits();
    const int bx = LOWORD(lUnits), by = HIWORD(lUnits);
    // Window rectangles come in screen coordinates; the expected ones are relative to the view's
    // client area.
    auto rectOf = [this](CWnd* pWnd) {
        CRect rect;
        pWnd->GetWindowRect(&rect);
        m_pView->ScreenToClient(&rect);
        return rect;
    };
    struct Case {
        int cx, cy, expectedCx, expectedCy;
    };
    // The smallest layout is 10 base units wide and 8 high. The second case is one pixel short
    // both ways, and the third is too narrow but high enough, so the width alone is raised.
    const Case cases[] = {{400, 300, 400, 300}, {10 * bx - 1, 8 * by - 1, 10 * bx, 8 * by}, {1, 500, 10 * bx, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cx);
        m_pView->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(c.cx), WORD(c.cy)));
        EXPECT_EQ(rectOf(TabStrip()), CRect(0, 0, c.expectedCx, c.expectedCy - by));
        // With base units of 8 by 16 and a size of 400 by 300, the tabs end at y 284, the tree
        // spans (4, 30) to (396, 280) and the user line (4, 284) to (400, 300). The margin is
        // halved before it is doubled, so an odd unit of 7 takes off 6, not 7.
        EXPECT_EQ(rectOf(&m_pView->GetTreeCtrl()),
                  CRect(bx / 2, 15 * by / 8, bx / 2 + c.expectedCx - 2 * (bx / 2), c.expectedCy - bx / 2 - by));
        EXPECT_EQ(rectOf(m_pView->GetDlgItem(IDC_USERLINE)),
                  CRect(bx / 2, c.expectedCy - by, c.expectedCx, c.expectedCy));
    }
    // Minimising changes nothing.
    const CRect before = rectOf(TabStrip());
    // Had the 50 by 50 been applied, it would have been raised to the smallest layout and the tab
    // strip would have lost the height left by the last case.
    m_pView->SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(50, 50));
    EXPECT_EQ(rectOf(TabStrip()), before);
}

// The commands the view has posted to itself and that nobody has carried out yet; taken off the queue.
std::vector<UINT> TakePostedCommands(CWnd* pWnd) {
    std::vector<UINT> commands;
    std::vector<MSG> others;
    MSG msg;
    // Other messages are set aside until the queue is empty; posting them back inside the loop
    // would hand them out again without end.
    while (MessageQueue::Instance().Take(msg)) {
        if (msg.hwnd == pWnd->m_hWnd && msg.message == WM_COMMAND)
            commands.push_back(LOWORD(msg.wParam));
        else
            others.push_back(msg);
    }
    // Posted back in the order they were taken, for the next pump to deliver.
    for (const MSG& m : others)
        MessageQueue::Instance().Post(m);
    return commands;
}

TEST_F(TreeViewTest, DoubleClickEditsALicenceOrTheSettingsAndNeverExpands) {
    Open();
    struct Case {
        std::vector<std::string> path;
        std::vector<UINT> commands;
    };
    const Case cases[] = {
        {{}, {ID_GLOBAL_EDIT}},
        {{"Sales"}, {ID_LICENSE_EDIT}},
        {{"Sales", " Ledger"}, {}},
        {{"Sales", "carol"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.empty() ? "control file" : c.path.back());
        HTREEITEM hItem = Item(c.path);
        ASSERT_NE(hItem, nullptr);
        // Delivers what is still waiting, so that the commands found below come from this
        // double-click.
        m_session.Pump();
        // The control file's item starts expanded and Sales collapsed, so the state is compared
        // with its earlier value and not with a fixed one.
        const UINT nExpanded = m_pView->GetTreeCtrl().GetItemState(hItem, TVIS_EXPANDED);
        DoubleClick(hItem);
        // Must come before the next pump, which would carry the commands out and leave nothing to
        // find.
        EXPECT_EQ(TakePostedCommands(m_pView), c.commands);
        EXPECT_EQ(m_pView->GetTreeCtrl().GetItemState(hItem, TVIS_EXPANDED), nExpanded);
    }
}

} // namespace
