// Which of the document's commands are enabled, from the access level and the licence active in the view,
// and that a disabled command never runs however it arrives.
#include "childfrm.h"
#include "command_fixture.h"
#include "globalview.h"
#include "mainfrm.h"
#include "resource.h"

namespace {

constexpr UINT kCommands[] = {ID_FILE_LOGIN,  ID_LICENSE_NEW,    ID_LICENSE_EDIT,
                              ID_GLOBAL_EDIT, ID_LICENSE_ADDNFO, ID_LICENSE_ADDUSER};

// The six buttons' states, in the order of kCommands, as "1" (enabled) and "0".
using Buttons = std::string;

struct EnablingCase {
    const char* name;
    int nLevel;                         // 0: not logged in
    std::vector<std::string> selection; // tree path of the item clicked; {} is the control-file item
    Buttons expected;
};

// Names the row in test output instead of its bytes.
void PrintTo(const EnablingCase& c, std::ostream* os) {
    *os << c.name;
}

void LogIn(CLCFDoc* pDoc, int nLevel) {
    if (nLevel == 0)
        return;
    ASSERT_EQ(pDoc->LcfLogin(nLevel, nLevel == 1 ? kAdminPassword : kUsersPassword), 0);
}

class EnablingTest : public CommandTest, public ::testing::WithParamInterface<EnablingCase> {
protected:
    Buttons States() {
        Buttons states;
        for (UINT nID : kCommands)
            states += ButtonEnabled(nID) ? '1' : '0';
        return states;
    }
};

} // namespace

// Expected buttons: log in, new licence, edit licence, settings, add infobases, add user.
const EnablingCase kEnablingCases[] = {
    {"Level0NoLicence", 0, {}, "100100"},
    {"Level0Licence", 0, {"Sales"}, "101100"},
    {"Level1NoLicence", 1, {}, "110100"},
    {"Level1Licence", 1, {"Sales"}, "111111"},
    {"Level2NoLicence", 2, {}, "100100"},
    {"Level2Licence", 2, {"Sales"}, "101101"},
    // A user under a licence makes that licence the active one.
    {"Level2UserUnderLicence", 2, {"Accounting", "bob"}, "101101"},
    {"Level1InfobaseUnderLicence", 1, {"Warehouse", " Stock"}, "111111"},
};

TEST_P(EnablingTest, ButtonsFollowTheAccessLevelAndTheActiveLicence) {
    const EnablingCase& c = GetParam();
    LogIn(m_pDoc, c.nLevel);
    Select(c.selection);
    EXPECT_EQ(States(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, EnablingTest, ::testing::ValuesIn(kEnablingCases),
                         [](const ::testing::TestParamInfo<EnablingCase>& row) { return row.param.name; });

using CommandEnablingTest = CommandTest;

TEST_F(CommandEnablingTest, WithTheSettingsViewActiveNoLicenceIsActive) {
    LogIn(m_pDoc, 1);
    Select({"Sales"});
    ASSERT_TRUE(ButtonEnabled(ID_LICENSE_EDIT));

    Press(ID_GLOBAL_EDIT);
    ASSERT_EQ(ChildFrames().size(), 2u);
    CChildFrame* pTreeFrame = ChildFrames()[0];
    ASSERT_NE(m_session.ActiveViewAs<CLCFGlobalView>(), nullptr);
    EXPECT_EQ(m_pDoc->GetActiveID(LCFITEM_LICENSE), 0u);
    EXPECT_FALSE(ButtonEnabled(ID_LICENSE_EDIT));
    EXPECT_FALSE(ButtonEnabled(ID_LICENSE_ADDNFO));
    EXPECT_FALSE(ButtonEnabled(ID_LICENSE_ADDUSER));
    EXPECT_TRUE(ButtonEnabled(ID_LICENSE_NEW));
    EXPECT_TRUE(ButtonEnabled(ID_FILE_LOGIN));
    EXPECT_TRUE(ButtonEnabled(ID_GLOBAL_EDIT));

    // Back in the tree, its selection counts again.
    Activate(pTreeFrame);
    EXPECT_EQ(m_pDoc->GetActiveID(LCFITEM_LICENSE), m_pDoc->GetLicenseID("Sales"));
    EXPECT_TRUE(ButtonEnabled(ID_LICENSE_EDIT));
    EXPECT_TRUE(ButtonEnabled(ID_LICENSE_ADDUSER));
}

TEST_F(CommandEnablingTest, ADisabledCommandIsNeverCarriedOutHoweverItArrives) {
    Select({"Sales"});
    ASSERT_FALSE(ButtonEnabled(ID_LICENSE_ADDUSER));
    ASSERT_FALSE(ButtonEnabled(ID_LICENSE_NEW));

    Press(ID_LICENSE_ADDUSER);
    m_pView->PostMessage(WM_COMMAND, ID_LICENSE_ADDUSER, 0);
    m_session.MainFrame()->PostMessage(WM_COMMAND, ID_LICENSE_ADDUSER, 0);
    m_session.MainFrame()->SendMessage(WM_COMMAND, ID_LICENSE_ADDUSER, 0);
    m_pView->SendMessage(WM_COMMAND, ID_LICENSE_ADDUSER, 0);
    m_pView->PostMessage(WM_COMMAND, ID_LICENSE_NEW, 0);
    m_session.Pump();
    EXPECT_EQ(m_nDialogsShown, 0);
    EXPECT_EQ(ChildFrames().size(), 1u);

    // Once enabled, the same post reaches the command: the prompt comes (and is cancelled).
    LogIn(m_pDoc, 2);
    AnswerDialogs({[](CDialog& d) { Click(d, IDCANCEL); }});
    m_pView->PostMessage(WM_COMMAND, ID_LICENSE_ADDUSER, 0);
    m_session.Pump();
    EXPECT_EQ(m_nDialogsShown, 1);
}
