// The login dialog: its list, logging in at either level and out, the store's refusal with a retry in the
// same dialog, and cancelling.
#include <QLineEdit>
#include <QTest>

#include "dialog_fixture.h"
#include "lcflogin.h"
#include "resource.h"

namespace {

// The dialog under test, with its controls in reach.
class LoginUnderTest : public CLCFLogin {
public:
    using CLCFLogin::CLCFLogin;
    using CLCFLogin::m_listLevel;
};

// Logging in at either level and logging out are expected to send this same hint, so it carries no
// level. A view has to ask the document for its access mask to learn what changed.
const HintRecorder::Hint kLoginHint{nullptr, LCFHINT_LOGIN, 0, 0, 0, 0};

} // namespace

using LoginDialogTest = DialogTest;

TEST_F(LoginDialogTest, ListsLogoutLevel2AndLevel1InThatOrderWithLevel2ChosenAndThePasswordEnabled) {
    LoginUnderTest dlg(nullptr, m_pDoc);
    // The lambda uses dlg instead of its CDialog argument because m_listLevel is reachable through
    // LoginUnderTest alone.
    RunModal(dlg, [&](CDialog&) {
        struct Entry {
            UINT nIDText;
            DWORD dwData;
        };
        const Entry expected[] = {{IDS_LEVEL_LOGOUT, LCFACCESS_LOGOUT},
                                  {IDS_LEVEL_USERS, LCFACCESS_USERS},
                                  {IDS_LEVEL_ADMIN, LCFACCESS_ADMIN}};
        // A failed ASSERT leaves just this lambda, not the test, so checks written after RunModal
        // would still run.
        ASSERT_EQ(dlg.m_listLevel.GetCount(), 3);
        for (int i = 0; i < 3; ++i) {
            CString text;
            dlg.m_listLevel.GetLBText(i, text);
            EXPECT_EQ(text.str(), Str(expected[i].nIDText)) << "entry " << i;
            EXPECT_EQ(dlg.m_listLevel.GetItemData(i), expected[i].dwData) << "entry " << i;
        }
        // Index 1 is the level 2 entry, since logging out takes index 0.
        EXPECT_EQ(dlg.m_listLevel.GetCurSel(), 1);

        CWnd* pPassword = dlg.GetDlgItem(IDC_PASSWORD);
        ASSERT_NE(pPassword, nullptr);
        EXPECT_TRUE(pPassword->IsWindowEnabled());
        EXPECT_EQ(Edit(dlg, IDC_PASSWORD)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(EditLimit(dlg, IDC_PASSWORD), 1024u);

        // Logging out needs no password; either level does.
        for (auto [nIndex, bEnabled] :
             {std::pair{0, false}, std::pair{2, true}, std::pair{0, false}, std::pair{1, true}}) {
            // The walk passes through entry 0 before each level, so both levels have to enable a
            // field that was disabled. Going straight from 2 to 1 would also pass if entry 1 did
            // nothing.
            Choose(dlg, IDC_LEVEL, nIndex);
            EXPECT_EQ(bool(pPassword->IsWindowEnabled()), bEnabled) << "entry " << nIndex;
        }
    });
}

TEST_F(LoginDialogTest, LogsInAtTheChosenLevelOrOutAndTellsEveryView) {
    struct Case {
        const char* what;
        int nLevelBefore; // 0: not logged in
        int nEntry;
        const char* pszPassword;
        unsigned long dwMaskAfter;
    };
    const Case cases[] = {
        {"level 2", 0, 1, kUsersPassword, LCFACCESS_USERS},
        {"level 1", 0, 2, kAdminPassword, LCFACCESS_ADMIN},
        {"level 1 after level 2", LCFACCESS_USERS, 2, kAdminPassword, LCFACCESS_ADMIN},
        {"log out, with text left in the password", LCFACCESS_ADMIN, 0, "left over", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one document, so each starts logged out. This has to return 0 even in
        // the first case, where nobody is logged in yet.
        ASSERT_EQ(m_pDoc->LcfLogout(), 0);
        if (c.nLevelBefore) {
            ASSERT_EQ(m_pDoc->LcfLogin(c.nLevelBefore, c.nLevelBefore == 1 ? kAdminPassword : kUsersPassword), 0);
        }
        // The logins and logouts above may have sent hints of their own. Clearing them leaves
        // exactly the one the dialog causes.
        m_pView->m_hints.clear();
        CLCFLogin dlg(nullptr, m_pDoc);
        const INT_PTR nResult = RunModal(dlg, [&](CDialog& d) {
            // The text goes in before the level is chosen, because choosing entry 0 disables the
            // field and the last case needs text left in it.
            Type(d, IDC_PASSWORD, c.pszPassword);
            Choose(d, IDC_LEVEL, c.nEntry);
            Click(d, IDOK);
        });
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(m_pDoc->GetAccessMask(), c.dwMaskAfter);
        EXPECT_EQ(m_pView->m_hints, std::vector{kLoginHint});
        // The streamed text is evaluated on failure alone, so front() is not called on an empty
        // list.
        EXPECT_TRUE(m_shown.empty()) << m_shown.front().text;
    }
}

TEST_F(LoginDialogTest, AWrongPasswordShowsTheStoresErrorAndTheDialogStaysOpenForAnotherTry) {
    // Starting at level 2 lets the test tell a refused login that keeps the old access from one
    // that drops it to 0.
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_USERS, kUsersPassword), 0);
    CLCFLogin dlg(nullptr, m_pDoc);
    const INT_PTR nResult = RunModal(dlg, [&](CDialog& d) {
        Choose(d, IDC_LEVEL, 2);
        Type(d, IDC_PASSWORD, "not-the-password");
        Click(d, IDOK);
        EXPECT_FALSE(d.IsEnded());
        ASSERT_EQ(m_shown.size(), 1u);
        // RM_GetErrorA still holds the refusal here because no other store call has been made
        // since the click.
        EXPECT_EQ(m_shown[0].text, RM_GetErrorA());
        EXPECT_NE(m_shown[0].text.find("wrong"), std::string::npos) << m_shown[0].text;
        EXPECT_EQ(m_shown[0].type & MB_TYPEMASK, MB_OK);
        EXPECT_EQ(m_shown[0].helpId, 208u);
        // The earlier login stands, and nobody was told of a change.
        EXPECT_EQ(m_pDoc->GetAccessMask(), LCFACCESS_USERS);
        EXPECT_TRUE(m_pView->m_hints.empty());
        // The failed password is selected in the focused field, so the next try simply overwrites it.
        QLineEdit* pEdit = Edit(d, IDC_PASSWORD);
        EXPECT_EQ(FocusID(), IDC_PASSWORD);
        EXPECT_EQ(pEdit->selectedText(), QString("not-the-password"));

        // Real keystrokes replace a selection. If the selection were lost, the new text would join
        // the failed password and the next check would fail.
        QTest::keyClicks(pEdit, kAdminPassword);
        EXPECT_EQ(pEdit->text(), QString(kAdminPassword));
        Click(d, IDOK);
    });
    EXPECT_EQ(nResult, IDOK);
    // Still one message, so the second try succeeded without showing another.
    EXPECT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_pDoc->GetAccessMask(), LCFACCESS_ADMIN);
    EXPECT_EQ(m_pView->m_hints, std::vector{kLoginHint});
}

TEST_F(LoginDialogTest, CancelLeavesTheLoginAsItWas) {
    CLCFLogin dlg(nullptr, m_pDoc);
    const INT_PTR nResult = RunModal(dlg, [&](CDialog& d) {
        Choose(d, IDC_LEVEL, 2);
        // The password is the right one for the chosen level, so a mask of 0 afterwards can be put
        // down to Cancel and not to a refused login.
        Type(d, IDC_PASSWORD, kAdminPassword);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(m_pDoc->GetAccessMask(), 0u);
    EXPECT_TRUE(m_pView->m_hints.empty());
    EXPECT_TRUE(m_shown.empty());
}
