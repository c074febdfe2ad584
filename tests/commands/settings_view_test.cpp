// The settings view in the running program: its level list, the password button following the login and
// the list, and passwords of both levels changed there and then used to open the file.
#include <QComboBox>
#include <QTest>

#include "command_fixture.h"
#include "form_steps.h"
#include "globalview.h"
#include "lcfsetpassword.h"
#include "resource.h"

namespace {
std::string ResourceText(UINT nID) {
    CString text;
    text.LoadString(nID);
    return text.str();
}
} // namespace

// The settings view is opened once per test, through the same command a person would use, and the
// tests then work on its level list with keystrokes. The view and the list are found in the
// running session and only pointed to here; nothing in this class deletes them.
class SettingsViewTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // The view does not exist before this command has run, and the command needs the session
        // that the base SetUp starts, hence the order.
        Press(ID_GLOBAL_EDIT);
        m_pSettings = m_session.ActiveViewAs<CLCFGlobalView>();
        ASSERT_NE(m_pSettings, nullptr);
        // The cast gives null for a control of another kind. The assertion below then ends SetUp,
        // and googletest skips the test body, so no test works with a null list.
        m_pList = qobject_cast<QComboBox*>(m_pSettings->GetDlgItem(IDC_LEVEL)->GetWidget());
        ASSERT_NE(m_pList, nullptr);
    }
    // The person picks the list's entry with the arrow keys.
    void ChooseLevel(int nIndex) {
        // nIndex has to be an entry of the list, because each loop ends only when the index has
        // reached it. At most one of the two loops does anything.
        m_pList->setFocus();
        while (m_pList->currentIndex() < nIndex)
            QTest::keyClick(m_pList, Qt::Key_Down);
        while (m_pList->currentIndex() > nIndex)
            QTest::keyClick(m_pList, Qt::Key_Up);
        m_session.Pump();
    }
    // Logs in or out through the document's login command and its dialog, whose entries are: log out,
    // level 2, level 1.
    void LoginThroughTheCommand(int nEntry, const char* pszPassword) {
        // The steps are handed over before the command is pressed, since a modal dialog holds up
        // the caller until it is closed. They capture the arguments by reference, which holds
        // because the dialog comes and goes within this call.
        AnswerDialogs({[&](CDialog& d) {
            auto* pList = qobject_cast<QComboBox*>(d.GetDlgItem(IDC_LEVEL)->GetWidget());
            ASSERT_NE(pList, nullptr);
            while (pList->currentIndex() < nEntry)
                QTest::keyClick(pList, Qt::Key_Down);
            while (pList->currentIndex() > nEntry)
                QTest::keyClick(pList, Qt::Key_Up);
            // A null password goes with the log out entry and leaves the password edit alone.
            if (pszPassword)
                Type(d, IDC_PASSWORD, pszPassword);
            Click(d, IDOK);
        }});
        // The login command belongs to the document, so its own view's frame is made active first.
        // The settings frame is brought back afterwards for the steps that follow.
        Activate(m_pView->GetParentFrame());
        Press(ID_FILE_LOGIN);
        Activate(m_pSettings->GetParentFrame());
    }
    bool ButtonOn() { return FormEnabled(m_pSettings, IDC_PASSWORD_SET); }

    CLCFGlobalView* m_pSettings = nullptr;
    QComboBox* m_pList = nullptr;
};

TEST_F(SettingsViewTest, TheListOffersLevelTwoThenLevelOneAndTheButtonFollowsTheLoginAndTheList) {
    ASSERT_EQ(m_pList->count(), 2);
    EXPECT_EQ(m_pList->itemText(0).toStdString(), ResourceText(IDS_LEVEL_USERS));
    EXPECT_EQ(m_pList->itemText(1).toStdString(), ResourceText(IDS_LEVEL_ADMIN));
    EXPECT_EQ(m_pSettings->m_comboLevel.GetItemData(0), DWORD_PTR(LCFACCESS_USERS));
    EXPECT_EQ(m_pSettings->m_comboLevel.GetItemData(1), DWORD_PTR(LCFACCESS_ADMIN));
    EXPECT_EQ(m_pList->currentIndex(), 0);
    EXPECT_FALSE(ButtonOn()) << "no login";
    ChooseLevel(1);
    EXPECT_FALSE(ButtonOn());

    // The login dialog's entries: log out, level 2, level 1.
    const struct {
        const char* step;
        int loginEntry; // -1: no login change
        const char* password;
        int listEntry;
        bool enabled;
    } rows[] = {
        {"level 2 login, level 2 chosen", 1, kUsersPassword, 0, true},
        {"level 2 login, level 1 chosen", -1, nullptr, 1, false},
        {"level 2 login, level 2 chosen again", -1, nullptr, 0, true},
        {"level 1 login, level 2 chosen", 2, kAdminPassword, 0, true},
        {"level 1 login, level 1 chosen", -1, nullptr, 1, true},
        {"logged out, level 1 chosen", 0, nullptr, 1, false},
        {"logged out, level 2 chosen", -1, nullptr, 0, false},
    };
    // The rows build on each other: a row with -1 runs under the login an earlier row left. The
    // second row still has the level 2 login of the first and chooses level 1, so its button is
    // off, while a level 1 login turns it on for both entries.
    for (const auto& row : rows) {
        if (row.loginEntry >= 0)
            LoginThroughTheCommand(row.loginEntry, row.password);
        ChooseLevel(row.listEntry);
        EXPECT_EQ(ButtonOn(), row.enabled) << row.step;
    }
    EXPECT_TRUE(m_session.m_boxes.empty());
}

TEST_F(SettingsViewTest, PasswordsOfBothLevelsChangedHereOpenTheFileAfterwards) {
    auto changePassword = [this](int nListEntry, const char* pszOld, const char* pszNew, int nLevel) {
        ChooseLevel(nListEntry);
        ASSERT_TRUE(ButtonOn());
        AnswerDialogs({[=](CDialog& d) {
            auto* pDialog = dynamic_cast<CLCFSetPassword*>(&d);
            ASSERT_NE(pDialog, nullptr);
            EXPECT_EQ(pDialog->m_nLevel, nLevel);
            Type(d, IDC_PASSWORD, pszOld);
            Type(d, IDC_NEW_PASSWORD, pszNew);
            Type(d, IDC_CONFIRM_PASSWORD, pszNew);
            Click(d, IDOK);
        }});
        ClickInForm(m_pSettings, IDC_PASSWORD_SET);
        m_session.Pump();
    };
    // Each level changes its own password: level 2 first, then level 1, whose old password still
    // works for the second login.
    LoginThroughTheCommand(1, kUsersPassword);
    changePassword(0, kUsersPassword, "users-new", int(LCFACCESS_USERS));
    LoginThroughTheCommand(2, kAdminPassword);
    changePassword(1, kAdminPassword, "admin-new", int(LCFACCESS_ADMIN));
    // Two login dialogs and two password dialogs make four.
    EXPECT_EQ(m_nDialogsShown, 4);
    EXPECT_TRUE(m_session.m_boxes.empty());

    // The passwords are tried on the file after the session has ended, not on what the running
    // program holds.
    m_session.End();
    EXPECT_TRUE(PasswordOpensFile(m_path, 2, "users-new"));
    EXPECT_TRUE(PasswordOpensFile(m_path, 1, "admin-new"));
    // The old passwords must fail too, which shows that they were replaced and not merely joined
    // by new ones.
    EXPECT_FALSE(PasswordOpensFile(m_path, 2, kUsersPassword));
    EXPECT_FALSE(PasswordOpensFile(m_path, 1, kAdminPassword));
}

TEST_F(SettingsViewTest, AHeaderThatCannotBeReadShowsTheStoresReasonAndTheViewCloses) {
    // Counted with the settings view of SetUp already open, so a frame left over from the failed
    // command would make the later count larger.
    const size_t nFrames = ChildFrames().size();
    // A handle the store does not know stands for a file whose header it cannot read.
    const HLCF hLCF = m_pDoc->m_hLCF;
    m_pDoc->m_hLCF = 0x7FFFFFF0u;
    Activate(m_pView->GetParentFrame());
    Press(ID_GLOBAL_EDIT);
    // The real handle goes back before the checks, because a failing ASSERT leaves the test here
    // and the document still has to be closed with its own handle.
    m_pDoc->m_hLCF = hLCF;
    EXPECT_EQ(ChildFrames().size(), nFrames);
    ASSERT_EQ(m_session.m_boxes.size(), 1u);
    EXPECT_EQ(m_session.m_boxes[0].helpId, 208u);
    EXPECT_FALSE(m_session.m_boxes[0].text.empty());
}
