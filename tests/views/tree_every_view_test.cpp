// The changes that once left views of a file unlike a build of their modes, one test each: after each, every
// open tree view (the one that made the change among them) shows what a build of its mode shows.
#include <QLineEdit>
#include <QTest>

#include "cdialog.h"
#include "every_view.h"
#include "mainfrm.h"
#include "resource.h"
#include "tree_edit_fixture.h"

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

} // namespace
