// The changes that once left views of a file unlike a build of their modes, one test each: after each, every
// open tree view (the one that made the change among them) shows what a build of its mode shows.
#include <QLineEdit>
#include <QTest>

#include "addinfobase.h"
#include "cdialog.h"
#include "every_view.h"
#include "mainfrm.h"
#include "resource.h"
#include "tree_edit_fixture.h"
#include "tree_gestures.h"

namespace {

class EveryViewTest : public TreeEditTest {
protected:
    // The file of these cases, with the tree view in mode 0 and further views in modes 1, 1 and 2.
    void SetUp() override {
        OpenLogged({{"Sales Office", {"Accounting", "Company Handbook"}, {"Anna Berg", "Fatima Khan"}},
                    {"Payroll", {"Personnel"}, {"Fatima Khan", "Karin Holm"}},
                    {"Warehouse", {"Accounting", "Stock"}, {"Anna Berg", "Mikael Berg"}},
                    {"Handbook", {"Company Handbook"}, {"Maria Lopez"}}});
        Login(1);
        for (int nMode : {1, 1, 2}) {
            CLCFView* pView = OpenAnotherTreeView();
            ASSERT_NE(pView, nullptr);
            ChooseMode(pView, nMode);
            m_others.push_back(pView);
        }
        m_pFresh = OpenAnotherTreeView();
        ASSERT_NE(m_pFresh, nullptr);
        m_session.m_answer = [](const MessageBoxShown& box) {
            return (box.type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
        };
        Activate(m_pView);
    }
    void TearDown() override {
        AfxSetModalDialogHook({});
        TreeEditTest::TearDown();
    }

    void Activate(CLCFView* pView) {
        m_session.MainFrame()->MDIActivate(pView->GetParentFrame());
        m_session.Pump();
    }
    // Every view as a build of its mode shows it.
    void ExpectEveryViewAsBuilt() {
        FreshBuilds fresh(m_pFresh);
        std::vector<CLCFView*> views = m_others;
        views.insert(views.begin(), m_pView);
        for (CLCFView* pView : views)
            EXPECT_EQ(TreeDump(*pView), fresh.Of(pView->GetViewBy())) << "a view in mode " << pView->GetViewBy();
        // No refusal or error, only the delete question where a delete asked it.
        for (const MessageBoxShown& box : m_session.m_boxes)
            EXPECT_EQ(box.type & MB_TYPEMASK, UINT(MB_YESNO)) << box.text;
        m_session.m_boxes.clear();
    }
    // Add User on the licence selected in the tree view, answering the prompt with the name.
    void AddUser(const std::string& name) {
        AfxSetModalDialogHook([name](CDialog& dlg) {
            auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_VALUE)->GetWidget());
            QTest::keyClicks(pEdit, QString::fromStdString(name));
            QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
        });
        m_session.MainFrame()->SendMessage(WM_COMMAND, ID_LICENSE_ADDUSER);
        m_session.Pump();
        AfxSetModalDialogHook({});
    }
    // Add Infobases on the licence selected in the tree view, choosing the file and giving its password.
    void AddInfobase(const std::string& file) {
        AfxSetModalDialogHook([file](CDialog& dlg) {
            if (auto* pFiles = dynamic_cast<CAddInfobase*>(&dlg)) {
                pFiles->SetSelectedFiles({file});
                return;
            }
            auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_VALUE)->GetWidget());
            QTest::keyClicks(pEdit, kInfobasePassword);
            QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
        });
        m_session.MainFrame()->SendMessage(WM_COMMAND, ID_LICENSE_ADDNFO);
        m_session.Pump();
        AfxSetModalDialogHook({});
    }
    // The texts of the children of an item that show the selected look, in a view.
    static std::vector<std::string> SelectedIn(CLCFView* pView, HTREEITEM hParent) {
        std::vector<std::string> texts;
        const CTreeCtrl& tree = pView->GetTreeCtrl();
        for (HTREEITEM h = tree.GetChildItem(hParent); h; h = tree.GetNextSiblingItem(h))
            if (pView->HasSelectedLook(h))
                texts.push_back(tree.GetItemText(h).str());
        return texts;
    }
    // Where an item's row stands in its tree.
    static long RowTop(CLCFView* pView, HTREEITEM hItem) {
        CRect rc;
        pView->GetTreeCtrl().GetItemRect(hItem, &rc, FALSE);
        return rc.top;
    }
    HTREEITEM ItemIn(CLCFView* pView, const std::vector<std::string>& path) const {
        return FindTreeItem(pView->GetTreeCtrl(), path);
    }

    std::vector<CLCFView*> m_others; // modes 1, 1 and 2
    CLCFView* m_pFresh = nullptr;
};

TEST_F(EveryViewTest, AMoveKeepsTheNewMembershipInTheOtherViewsByInfobase) {
    Type(Qt::Key_PageDown, Qt::ControlModifier); // the tree view goes to the view by infobase
    ASSERT_EQ(m_pView->GetViewBy(), 1);
    // Sales Office joins Mikael Berg and leaves Accounting: it stays listed under Company Handbook.
    Drag(Item({"Accounting", "Sales Office"}), Item({"Accounting", "Warehouse", "Mikael Berg"}));
    EXPECT_NE(ItemIn(m_others[0], {"Company Handbook", "Sales Office", "Mikael Berg"}), nullptr);
    EXPECT_EQ(ItemIn(m_others[0], {"Accounting", "Sales Office"}), nullptr);
    ExpectEveryViewAsBuilt();
}

TEST_F(EveryViewTest, AnInfobaseCopiedOntoALicenceShowsUnderEveryListingOfIt) {
    Drag(Item({"Handbook", " Company Handbook"}), Item({"Payroll"}), true);
    // Payroll is listed under Fatima Khan and under Karin Holm in the view by user.
    EXPECT_NE(ItemIn(m_others[2], {"Fatima Khan", "Payroll", "Company Handbook"}), nullptr);
    EXPECT_NE(ItemIn(m_others[2], {"Karin Holm", "Payroll", "Company Handbook"}), nullptr);
    ExpectEveryViewAsBuilt();
}

TEST_F(EveryViewTest, AUserDetachedFromHerOnlyLicenceLeavesTheViewByUser) {
    Click(Item({"Handbook", "Maria Lopez"}));
    Type(Qt::Key_Delete);
    EXPECT_EQ(ItemIn(m_others[2], {"Maria Lopez"}), nullptr);
    ExpectEveryViewAsBuilt();
}

TEST_F(EveryViewTest, TheViewThatPastesALicenceOntoAMemberShowsTheMembershipUnderTheLicence) {
    Click(Item({"Payroll"}));
    Type(Qt::Key_C, Qt::ControlModifier);
    // Anna Berg as listed under Sales Office: she joins Payroll, which is not nested under her.
    Click(Item({"Sales Office", "Anna Berg"}));
    Type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_NE(Item({"Payroll", "Anna Berg"}), nullptr);
    EXPECT_EQ(m_pView->GetTreeCtrl().GetChildItem(Item({"Sales Office", "Anna Berg"})), nullptr);
    ExpectEveryViewAsBuilt();
    // Deleted, Payroll goes from everywhere.
    Click(Item({"Payroll"}));
    Type(Qt::Key_Delete);
    EXPECT_EQ(TreeDump(*m_pView).find("Payroll"), std::string::npos);
    ExpectEveryViewAsBuilt();
}

TEST_F(EveryViewTest, ALicenceAHintInsertsTakesItsPlaceInTheFilesOrder) {
    Click(Item({"Payroll"}));
    AddUser("Anna Berg");
    // Anna Berg's licences in the view by user: Payroll comes between the two she had, as in the file.
    EXPECT_EQ(TreeText(m_others[2]->GetTreeCtrl(), ItemIn(m_others[2], {"Anna Berg"})),
              "Anna Berg{Sales Office{Accounting,Company Handbook},Payroll{Personnel},Warehouse{Accounting,Stock}}");
    ExpectEveryViewAsBuilt();
}

TEST_F(EveryViewTest, AGuestAddedByNameShowsTheGuestsDisplayName) {
    Click(Item({"Payroll"}));
    AddUser("guest 13");
    EXPECT_NE(Item({"Payroll", "Guest"}), nullptr);
    EXPECT_NE(ItemIn(m_others[2], {"Guest", "Payroll"}), nullptr);
    EXPECT_NE(ItemIn(m_others[0], {"Personnel", "Payroll", "Guest"}), nullptr);
    ExpectEveryViewAsBuilt();
}

// A window scrolled down to Warehouse's members, two of them selected, beside the window where the person pastes,
// drags and deletes among the licences above: it goes on showing Warehouse first, where it stood, with its
// selection.
TEST_F(EveryViewTest, AnotherWindowKeepsItsFirstItemOnShowAndItsSelectionThroughChangesAboveIt) {
    CLCFView* pOther = OpenAnotherTreeView();
    ASSERT_NE(pOther, nullptr);
    pOther->GetParentFrame()->GetWidget()->resize(300, 200);
    CTreeCtrl& tree = pOther->GetTreeCtrl();
    for (HTREEITEM h = tree.GetChildItem(tree.GetRootItem()); h; h = tree.GetNextSiblingItem(h))
        tree.Expand(h, TVE_EXPAND);
    Activate(pOther);
    Click(ItemIn(pOther, {"Warehouse", "Anna Berg"}), Qt::NoModifier, pOther);
    Click(ItemIn(pOther, {"Warehouse", "Mikael Berg"}), Qt::ControlModifier, pOther);
    ASSERT_EQ(pOther->GetSelectedCount(), 2);
    HTREEITEM hWarehouse = ItemIn(pOther, {"Warehouse"});
    tree.SelectSetFirstVisible(hWarehouse);
    m_session.Pump();
    ASSERT_EQ(tree.GetFirstVisibleItem(), hWarehouse);
    const long nTop = RowTop(pOther, hWarehouse);
    const auto expectKept = [&](const char* pszStep) {
        SCOPED_TRACE(pszStep);
        m_session.Pump();
        EXPECT_EQ(tree.GetFirstVisibleItem(), hWarehouse);
        EXPECT_EQ(RowTop(pOther, hWarehouse), nTop);
        EXPECT_EQ(SelectedIn(pOther, hWarehouse), (std::vector<std::string>{"Anna Berg", "Mikael Berg"}));
        EXPECT_EQ(pOther->GetSelectedCount(), 2);
        EXPECT_EQ(tree.GetSelectedItem(), ItemIn(pOther, {"Warehouse", "Mikael Berg"}));
        ExpectEveryViewAsBuilt();
    };
    Activate(m_pView);
    Click(Item({"Handbook", "Maria Lopez"}));
    Type(Qt::Key_C, Qt::ControlModifier);
    Click(Item({"Sales Office"}));
    Type(Qt::Key_V, Qt::ControlModifier);
    expectKept("a user pasted into a licence above");
    Drag(Item({"Payroll", "Karin Holm"}), Item({"Sales Office"}));
    expectKept("a user moved from one licence above to another");
    Click(Item({"Sales Office", "Fatima Khan"}));
    Type(Qt::Key_Delete);
    expectKept("a user deleted from a licence above");
    Click(Item({"Payroll"}));
    Type(Qt::Key_Delete);
    expectKept("a licence above deleted");
}

// In the view by infobase Stock is listed under the title its first licence gives it. Attached to Sales Office
// (the first licence) from a file that calls it Inventory, it moves to the place of that title with its open
// branches, the selection inside it and the caret; detached again, it moves back.
TEST_F(EveryViewTest, AnInfobaseWhoseTitleChangesMovesWithItsOpenBranchesAndSelection) {
    const std::string retitled = m_session.m_env.dir / "Inventory.nfo";
    ASSERT_TRUE(CopyRetitled(m_session.m_env.dir / "Stock.nfo", retitled, "Inventory"));
    CLCFView* pByNfo = m_others[0];
    CTreeCtrl& tree = pByNfo->GetTreeCtrl();
    HTREEITEM hStock = ItemIn(pByNfo, {"Stock"});
    ASSERT_NE(hStock, nullptr);
    Activate(pByNfo);
    Click(ItemIn(pByNfo, {"Stock", "Warehouse", "Anna Berg"}), Qt::NoModifier, pByNfo);
    Click(ItemIn(pByNfo, {"Stock", "Warehouse", "Mikael Berg"}), Qt::ShiftModifier, pByNfo);
    ASSERT_EQ(pByNfo->GetSelectedCount(), 2);
    HTREEITEM hMikael = ItemIn(pByNfo, {"Stock", "Warehouse", "Mikael Berg"});
    const auto expectKept = [&](const char* pszTitle, const std::vector<std::string>& tops) {
        SCOPED_TRACE(pszTitle);
        EXPECT_EQ(tree.GetItemText(hStock).str(), pszTitle);
        std::vector<std::string> shown;
        for (HTREEITEM h = tree.GetChildItem(tree.GetRootItem()); h; h = tree.GetNextSiblingItem(h))
            shown.push_back(tree.GetItemText(h).str());
        EXPECT_EQ(shown, tops);
        EXPECT_NE(tree.GetItemState(hStock, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
        EXPECT_NE(tree.GetItemState(tree.GetParentItem(hMikael), TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
        EXPECT_EQ(SelectedIn(pByNfo, tree.GetParentItem(hMikael)),
                  (std::vector<std::string>{"Anna Berg", "Mikael Berg"}));
        EXPECT_EQ(pByNfo->GetSelectedCount(), 2);
        EXPECT_EQ(tree.GetSelectedItem(), hMikael);
        ExpectEveryViewAsBuilt();
    };
    Activate(m_pView);
    Click(Item({"Sales Office"}));
    AddInfobase(retitled);
    ASSERT_NE(Item({"Sales Office", " Inventory"}), nullptr);
    expectKept("Inventory", {"Accounting", "Company Handbook", "Inventory", "Personnel"});
    Click(Item({"Sales Office", " Inventory"}));
    Type(Qt::Key_Delete);
    expectKept("Stock", {"Accounting", "Company Handbook", "Personnel", "Stock"});
}

} // namespace
