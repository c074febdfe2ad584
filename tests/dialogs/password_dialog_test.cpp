// The password dialog: its caption by level, the confirmation check, the store's refusals, and a change that
// the next login proves.
#include <QLineEdit>

#include "dialog_fixture.h"
#include "lcfsetpassword.h"
#include "resource.h"
#include "rmadmin.h"

using PasswordDialogTest = DialogTest;

// Drives the password change dialog against m_pDoc and checks what it shows, what it refuses and
// what a successful change leaves behind. Each test builds a CLCFSetPassword for one level and
// hands RunModal a lambda that types, clicks and inspects while the dialog is open; the value
// RunModal returns then tells whether OK or Cancel ended it. Message boxes are collected in
// m_shown, which the loops clear in each round, so a size of 1 counts that round's box alone.
// Logins through m_pDoc before and after the dialog set the level it works from and prove which
// password holds.
TEST_F(PasswordDialogTest, TheCaptionNamesTheLevelAndTheThreeEditsAreMaskedAndLimited) {
    for (auto [nLevel, nIDCaption] : {std::pair{1, IDS_SETPASSWORD_ADMIN}, std::pair{2, IDS_SETPASSWORD_USERS}}) {
        SCOPED_TRACE(nLevel);
        CLCFSetPassword dlg(nullptr, m_pDoc, nLevel);
        RunModal(dlg, [&](CDialog& d) {
            CString caption;
            d.GetWindowText(caption);
            EXPECT_EQ(caption.str(), Str(nIDCaption));
            for (int nID : {IDC_PASSWORD, IDC_NEW_PASSWORD, IDC_CONFIRM_PASSWORD}) {
                ASSERT_NE(Edit(d, nID), nullptr) << nID;
                EXPECT_EQ(Edit(d, nID)->echoMode(), QLineEdit::Password) << nID;
                EXPECT_EQ(EditLimit(d, nID), 1024u) << nID;
            }
        });
    }
}

TEST_F(PasswordDialogTest, AConfirmationThatDiffersInOneLettersCaseIsRefusedThenTheCorrectedChangeHolds) {
    // At a level-1 login the level-1 password proves either change.
    for (auto [nLevel, pszOld] : {std::pair{2, kUsersPassword}, std::pair{1, kAdminPassword}}) {
        SCOPED_TRACE(nLevel);
        m_shown.clear();
        // Each round starts from the original level-1 password, so the level-1 row has to come
        // last: once it has run, that password is "Fresh-pass" and this login would fail.
        ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
        CLCFSetPassword dlg(nullptr, m_pDoc, nLevel);
        const INT_PTR nResult = RunModal(dlg, [&](CDialog& d) {
            Type(d, IDC_PASSWORD, kAdminPassword);
            Type(d, IDC_NEW_PASSWORD, "Fresh-pass");
            // Only F against f differs, so a comparison that ignored case would let this pair
            // through.
            Type(d, IDC_CONFIRM_PASSWORD, "fresh-pass");
            Click(d, IDOK);
            EXPECT_FALSE(d.IsEnded());
            // Guards the m_shown[0] reads below; a failed ASSERT leaves this lambda, not the whole
            // test.
            ASSERT_EQ(m_shown.size(), 1u);
            EXPECT_EQ(m_shown[0].text, Str(IDS_PASSWORD_MISMATCH));
            EXPECT_EQ(m_shown[0].type & MB_TYPEMASK, MB_OK);
            // Back to the new password, its text selected for retyping.
            EXPECT_EQ(FocusID(), IDC_NEW_PASSWORD);
            EXPECT_EQ(Edit(d, IDC_NEW_PASSWORD)->selectedText(), QString("Fresh-pass"));

            // The current and the new password are still in their fields from the first attempt,
            // so only the confirmation is typed again.
            Type(d, IDC_CONFIRM_PASSWORD, "Fresh-pass");
            Click(d, IDOK);
        });
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(m_shown.size(), 1u);
        // The level stays; the new password is the one that logs in now.
        EXPECT_EQ(m_pDoc->GetAccessMask(), LCFACCESS_ADMIN);
        // Logging out first makes the access mask checked below come from the new login and not
        // from the one that made the change.
        ASSERT_EQ(m_pDoc->LcfLogout(), 0);
        EXPECT_NE(m_pDoc->LcfLogin(nLevel, pszOld), 0);
        EXPECT_EQ(m_pDoc->LcfLogin(nLevel, "Fresh-pass"), 0) << RM_GetErrorA();
        // The mask is expected to equal the level number itself: 2 in the first round, 1 in the
        // second.
        EXPECT_EQ(m_pDoc->GetAccessMask(), unsigned(nLevel));
    }
}

// A forgotten level-2 password is replaced at a level-1 login with the level-1 password; at a level-2 login
// the level-2 password proves its own change. The label says which one the dialog wants.
TEST_F(PasswordDialogTest, TheCurrentPasswordIsTheLevel1OneAtALevel1LoginAndTheLabelSaysWhich) {
    struct Case {
        const char* what;
        DWORD dwLogin;
        const char* pszLogin;
        int nLevel;
        UINT nIDLabel;
        const char* pszRefused; // a current password that is not the one wanted
        const char* pszProof;   // the one wanted
    };
    // In each row the refused password is the valid one of the other level. Its refusal shows that
    // the dialog checks against the level its label names, and does not accept just any password
    // of the file.
    const Case cases[] = {
        {"level 2 at a level-1 login", LCFACCESS_ADMIN, kAdminPassword, 2, IDS_PASSWORD_CURRENT_LEVEL1, kUsersPassword,
         kAdminPassword},
        {"level 2 at a level-2 login", LCFACCESS_USERS, kUsersPassword, 2, IDS_PASSWORD_CURRENT_LEVEL2, kAdminPassword,
         kUsersPassword},
        {"level 1 at a level-1 login", LCFACCESS_ADMIN, kAdminPassword, 1, IDS_PASSWORD_CURRENT_LEVEL1, kUsersPassword,
         kAdminPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_pDoc->LcfLogin(c.dwLogin, c.pszLogin), 0);
        m_shown.clear();
        CLCFSetPassword dlg(nullptr, m_pDoc, c.nLevel);
        const INT_PTR nResult = RunModal(dlg, [&](CDialog& d) {
            CString label;
            ASSERT_NE(d.GetDlgItem(IDC_CURRENT_PASSWORD_LABEL), nullptr);
            d.GetDlgItem(IDC_CURRENT_PASSWORD_LABEL)->GetWindowText(label);
            EXPECT_EQ(label.str(), Str(c.nIDLabel));
            Type(d, IDC_PASSWORD, c.pszRefused);
            Type(d, IDC_NEW_PASSWORD, "Fresh-pass");
            Type(d, IDC_CONFIRM_PASSWORD, "Fresh-pass");
            Click(d, IDOK);
            EXPECT_FALSE(d.IsEnded());
            ASSERT_EQ(m_shown.size(), 1u);
            EXPECT_NE(m_shown[0].text.find("is wrong"), std::string::npos) << m_shown[0].text;
            // Only the current password is replaced; both copies of "Fresh-pass" are kept from the
            // refused attempt.
            Type(d, IDC_PASSWORD, c.pszProof);
            Click(d, IDOK);
        });
        EXPECT_EQ(nResult, IDOK);
        // The change itself does not move the login to another level.
        EXPECT_EQ(m_pDoc->GetAccessMask(), c.dwLogin);
        EXPECT_EQ(m_pDoc->LcfLogin(DWORD(c.nLevel), "Fresh-pass"), 0) << RM_GetErrorA();
        // Back to the passwords every row starts from.
        ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, c.nLevel == 1 ? "Fresh-pass" : kAdminPassword), 0);
        ASSERT_EQ(RMX_ResetLCFPasswordA(m_pDoc->m_hLCF, c.nLevel, c.nLevel == 1 ? kAdminPassword : kUsersPassword), 0);
        ASSERT_EQ(m_pDoc->LcfLogout(), 0);
    }
}

TEST_F(PasswordDialogTest, AChangeTheStoreRefusesShowsItsErrorAndTheDialogStaysOpen) {
    struct Case {
        const char* what;
        const char* pszOld;
        const char* pszNew; // typed twice
        int nIDFocus;       // the field to correct, with its text selected
    };
    const Case cases[] = {
        {"wrong current password", "not-the-password", "Fresh-pass", IDC_PASSWORD},
        {"both new passwords empty: they match, and reach the store", kUsersPassword, "", IDC_NEW_PASSWORD},
    };
    // One login serves both rows, because neither is meant to change a password.
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_USERS, kUsersPassword), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_shown.clear();
        CLCFSetPassword dlg(nullptr, m_pDoc, LCFACCESS_USERS);
        const INT_PTR nResult = RunModal(dlg, [&](CDialog& d) {
            Type(d, IDC_PASSWORD, c.pszOld);
            Type(d, IDC_NEW_PASSWORD, c.pszNew);
            Type(d, IDC_CONFIRM_PASSWORD, c.pszNew);
            Click(d, IDOK);
            EXPECT_FALSE(d.IsEnded());
            ASSERT_EQ(m_shown.size(), 1u);
            // The box has to carry the store's own error text, so it is compared before anything
            // else calls the store.
            EXPECT_EQ(m_shown[0].text, RM_GetErrorA());
            EXPECT_NE(m_shown[0].text, Str(IDS_PASSWORD_MISMATCH));
            EXPECT_EQ(m_shown[0].helpId, 208u);
            EXPECT_EQ(FocusID(), c.nIDFocus);
            // In the second row the field is empty and both sides are empty strings, so there the
            // focus check above is the one that tells something.
            EXPECT_EQ(Edit(d, c.nIDFocus)->selectedText(), Edit(d, c.nIDFocus)->text());
            Click(d, IDCANCEL);
        });
        EXPECT_EQ(nResult, IDCANCEL);
    }
    ASSERT_EQ(m_pDoc->LcfLogout(), 0);
    // The old password still logging in proves that neither refused attempt reached the file.
    EXPECT_EQ(m_pDoc->LcfLogin(LCFACCESS_USERS, kUsersPassword), 0) << "the password was changed";
}
