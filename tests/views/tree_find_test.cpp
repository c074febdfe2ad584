// Find in the tree view: Ctrl+F asks, F3 and Shift+F3 walk the matches in tree order through collapsed
// branches, with the tree's case folding, over every mode and kind; the status bar tells the place.
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "cdialog.h"
#include "cframewnd.h"
#include "mainfrm.h"
#include "resource.h"
#include "tree_view_fixture.h"

namespace {

using Path = std::vector<std::string>;

class TreeFindTest : public TreeViewTest {
protected:
    // The tree control, to open and close branches as the keyboard would.
    CTreeCtrl& TreeCtrl() const { return const_cast<CTreeCtrl&>(m_pView->GetTreeCtrl()); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        auto* pArea = qobject_cast<QAbstractScrollArea*>(TreeCtrl().GetWidget());
        ASSERT_NE(pArea, nullptr);
        QTest::keyClick(pArea->viewport(), key, modifiers);
        m_session.Pump();
    }

    // Ctrl+F, and the dialog answered with the text and the kind list's entry.
    void FindWithDialog(const std::string& text, int nKindEntry) {
        bool bShown = false;
        ModalDialogHook previous = AfxSetModalDialogHook([&](CDialog& dlg) {
            bShown = true;
            auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_FIND_TEXT)->GetWidget());
            auto* pKinds = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_FIND_KIND)->GetWidget());
            ASSERT_NE(pEdit, nullptr);
            ASSERT_NE(pKinds, nullptr);
            EXPECT_FALSE(pEdit->accessibleName().isEmpty());
            EXPECT_FALSE(pKinds->accessibleName().isEmpty());
            QTest::keyClick(pEdit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(pEdit, QString::fromStdString(text));
            while (pKinds->currentIndex() > 0)
                QTest::keyClick(pKinds, Qt::Key_Up);
            for (int n = 0; n < nKindEntry; ++n)
                QTest::keyClick(pKinds, Qt::Key_Down);
            QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
        });
        Press(Qt::Key_F, Qt::ControlModifier);
        AfxSetModalDialogHook(previous);
        EXPECT_TRUE(bShown);
    }

    std::string Status() const {
        auto* pBar = dynamic_cast<CStatusBar*>(m_session.MainFrame()->GetDlgItem(AFX_IDW_STATUS_BAR));
        return pBar ? pBar->GetPaneText(0).str() : "";
    }

    // The caret is the match, the one selected entry, and shown: every branch above it is open.
    void ExpectFound(const Path& path, int nIndex, int nCount) {
        HTREEITEM hItem = Item(path);
        ASSERT_NE(hItem, nullptr);
        EXPECT_EQ(TreeCtrl().GetSelectedItem(), hItem);
        EXPECT_EQ(m_pView->GetSelectedCount(), 1);
        EXPECT_EQ(m_pView->GetSelectionAnchor(), nullptr);
        for (HTREEITEM h = TreeCtrl().GetParentItem(hItem); h; h = TreeCtrl().GetParentItem(h))
            EXPECT_TRUE(TreeCtrl().GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED);
        EXPECT_EQ(Status(), std::to_string(nIndex) + " of " + std::to_string(nCount));
    }
};

const std::vector<LicenceSpec> kLicences = {
    {"Sales", {"Ledger"}, {"carol", "Jürgen Weiß"}},
    {"Accounting", {"Ledger", "Stock"}, {"alice", "bob"}},
    {"Warehouse", {"Stock"}, {"bob"}},
};

TEST_F(TreeFindTest, NextAndPreviousWalkEveryMatchOfTheModeAndKindInTreeOrder) {
    Open(kLicences);
    struct Case {
        int mode;
        std::string text;
        int kindEntry; // 0 any kind, 1 licences, 2 infobases, 3 users
        std::vector<Path> matches;
    } cases[] = {
        {0, "weiß", 0, {{"Sales", "Jürgen Weiß"}}},
        {0, "LEDGER", 2, {{"Sales", " Ledger"}, {"Accounting", " Ledger"}}},
        {0, "b", 3, {{"Accounting", "bob"}, {"Warehouse", "bob"}}},
        {0, "ing", 1, {{"Accounting"}}},
        {1, "s", 1, {{"Ledger", "Sales"}, {"Stock", "Warehouse"}}},
        {1, "stock", 0, {{"Stock"}}},
        {2,
         "a",
         1,
         {{"alice", "Accounting"},
          {"bob", "Accounting"},
          {"bob", "Warehouse"},
          {"carol", "Sales"},
          {"Jürgen Weiß", "Sales"}}},
        {2, "WEIß", 3, {{"Jürgen Weiß"}}},
        {2, "RGEN w", 3, {{"Jürgen Weiß"}}}, // ASCII looked for in a name that is not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.text);
        if (m_pView->GetViewBy() != c.mode)
            ChooseMode(m_pView, c.mode);
        // Everything closed, the caret on the control file.
        for (HTREEITEM h = TreeCtrl().GetChildItem(Item({})); h; h = TreeCtrl().GetNextSiblingItem(h))
            TreeCtrl().Expand(h, TVE_COLLAPSE);
        Click(Item({}));

        const int nCount = int(c.matches.size());
        FindWithDialog(c.text, c.kindEntry);
        ExpectFound(c.matches[0], 1, nCount);
        for (int n = 1; n <= nCount; ++n) { // F3 to the end and around to the first
            Press(Qt::Key_F3);
            ExpectFound(c.matches[n % nCount], n % nCount + 1, nCount);
        }
        Press(Qt::Key_F3, Qt::ShiftModifier); // back around to the last, then one before it
        ExpectFound(c.matches[nCount - 1], nCount, nCount);
        Press(Qt::Key_F3, Qt::ShiftModifier);
        ExpectFound(c.matches[(nCount - 2 + nCount) % nCount], (nCount - 2 + nCount) % nCount + 1, nCount);
    }
}

TEST_F(TreeFindTest, NothingFoundSaysSoAndKeepsTheSelection) {
    Open(kLicences);
    Click(Item({"Sales", "carol"}));
    // No find yet: F3 asks first; cancelled, nothing happens.
    UINT nAsked = 0;
    ModalDialogHook previous = AfxSetModalDialogHook([&](CDialog& dlg) {
        nAsked = dlg.m_nIDTemplate;
        QTest::mouseClick(dlg.GetDlgItem(IDCANCEL)->GetWidget(), Qt::LeftButton);
    });
    Press(Qt::Key_F3);
    AfxSetModalDialogHook(previous);
    EXPECT_EQ(nAsked, UINT(IDD_FIND));
    EXPECT_EQ(TreeCtrl().GetSelectedItem(), Item({"Sales", "carol"}));

    FindWithDialog("Weiß", 1); // a user's name, looked for among the licences
    EXPECT_EQ(TreeCtrl().GetSelectedItem(), Item({"Sales", "carol"}));
    EXPECT_EQ(Status(), "Nothing matches \"Weiß\".");
}

} // namespace
