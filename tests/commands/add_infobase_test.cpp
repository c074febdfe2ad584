// The add-infobase command in the running program: the file dialog set up from the resources, a password
// asked for each chosen file, asked again while the store refuses it, and each attachment in the tree and,
// after the program ended, in the file.
#include "addinfobase.h"
#include "command_fixture.h"
#include "form_steps.h"
#include "resource.h"
#include "rmadmin.h"
#include "stringdialog.h"
#include "tree_text.h"

namespace {
std::string ResourceText(UINT nID) {
    CString text;
    text.LoadString(nID);
    return text.str();
}

// The store hands back lContext unchanged, and it carries the address of the caller's vector,
// which works because long is as wide as a pointer on this platform. Titles are appended in the
// order the store gives them.
int CollectTitle(long lContext, const NFOID*, const char* pszTitle) {
    reinterpret_cast<std::vector<std::string>*>(lContext)->push_back(pszTitle);
    return 1;
}
} // namespace

// Logs in as administrator, selects Warehouse and lays out three infobase files no licence holds
// yet. Tests script the dialogs beforehand, press the command, and read the file back last,
// because that ends the session.
class AddInfobaseTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        m_session.m_answer = [this](const MessageBoxShown&) { return IDOK; };
        // Each title gives file, title and password by one pattern: Atlas lies in Atlas.nfo and
        // opens with pw-Atlas. The order fixes the indexes that Password() takes, 0 for Atlas to 2
        // for Census.
        for (const char* pszTitle : {"Atlas", "Budget", "Census"}) {
            const std::string path = m_session.m_env.dir.path() + "/" + pszTitle + ".nfo";
            ASSERT_EQ(RMX_CreateInfobaseFileA(path.c_str(), pszTitle, (std::string("pw-") + pszTitle).c_str()), 0)
                << RM_GetErrorA();
            m_files.push_back(path);
        }
        ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
        Select({"Warehouse"});
    }

    // The password prompt for the file: checks what it asks and answers it.
    std::function<void(CDialog&)> Password(size_t nFile, const char* pszPassword) {
        // Runs only when the prompt appears, after Password() has returned, so the index and the
        // password are captured by value.
        return [this, nFile, pszPassword](CDialog& d) {
            auto* pPrompt = dynamic_cast<CStringDialog*>(&d);
            ASSERT_NE(pPrompt, nullptr);
            EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_GETPASSWORD));
            // The file's name on its own line: prompts for files of one folder differ there.
            const std::string& path = m_files[nFile];
            EXPECT_EQ(ItemText(d, IDC_PROMPT_FILE), path.substr(path.rfind('/') + 1));
            EXPECT_EQ(ItemText(d, IDC_VALUE), "") << "every prompt starts empty";
            // A null password stands for the user cancelling this prompt.
            if (!pszPassword) {
                Click(d, IDCANCEL);
                return;
            }
            Type(d, IDC_VALUE, pszPassword);
            Click(d, IDOK);
        };
    }

    std::vector<std::string> InfobasesInFileAfterClose(const char* pszLicense) {
        // The program must end first: ExitInstance releases the store, so it is initialised anew
        // for reading and terminated again afterwards. The session's window, document and view are
        // gone from here on.
        m_session.End();
        std::vector<std::string> titles;
        EXPECT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0);
        HLCF hLCF = 0;
        EXPECT_EQ(RM_OpenLCFA(m_path.c_str(), &hLCF), 0) << RM_GetErrorA();
        RM_IterateLicenseInfobasesA(hLCF, pszLicense, 0, 1, CollectTitle, reinterpret_cast<long>(&titles));
        RM_CloseLCF(hLCF);
        RM_Terminate();
        return titles;
    }

    std::vector<std::string> m_files;
};

TEST_F(AddInfobaseTest, EachChosenFileIsAskedItsPasswordAndAttachedAtOnceACancelSkipsOnlyThatFile) {
    const DWORD dwWarehouse = m_pDoc->GetLicenseID("Warehouse");
    // 99 is a count the hints never reach here, so a prompt that did not appear fails the checks.
    size_t nHintsAtFirstPrompt = 99, nHintsAtThirdPrompt = 99;
    AnswerDialogs(
        {[this](CDialog& d) {
             auto* pDialog = dynamic_cast<CAddInfobase*>(&d);
             ASSERT_NE(pDialog, nullptr);
             EXPECT_STREQ(pDialog->m_ofn.lpstrTitle, (ResourceText(IDS_ADDNFO_TITLE) + "Warehouse").c_str());
             EXPECT_STREQ(pDialog->m_ofn.lpstrDefExt, "nfo");
             EXPECT_EQ(pDialog->m_ofn.nMaxFile, 20480u);
             EXPECT_EQ(pDialog->GetNameFilters(), (std::vector<std::string>{"Infobases (*.nfo)", "All files (*)"}));
             const DWORD dwFlags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                                   OFN_SHAREAWARE | OFN_LONGNAMES;
             EXPECT_EQ(pDialog->m_ofn.Flags & dwFlags, dwFlags);
             pDialog->SetSelectedFiles(m_files);
         },
         [&](CDialog& d) {
             nHintsAtFirstPrompt = m_recorder.m_hints.size();
             Password(0, "pw-Atlas")(d);
         },
         Password(1, nullptr),
         // A wrong password: the store's reason, then the same file again, starting empty.
         [&](CDialog& d) {
             // Counted before the wrong password is given: Atlas is in, Budget was cancelled, so 1
             // is expected.
             nHintsAtThirdPrompt = m_recorder.m_hints.size();
             Password(2, "wrong")(d);
         },
         Password(2, "pw-Census")});
    Press(ID_LICENSE_ADDNFO);

    // One file dialog and four prompts: Atlas, Budget, and Census twice.
    EXPECT_EQ(m_nDialogsShown, 5);
    EXPECT_EQ(nHintsAtFirstPrompt, 0u);
    EXPECT_EQ(nHintsAtThirdPrompt, 1u) << "the first file was attached before the next was asked";
    ASSERT_EQ(m_session.m_boxes.size(), 1u);
    EXPECT_NE(m_session.m_boxes[0].text.find("Census"), std::string::npos) << m_session.m_boxes[0].text;
    EXPECT_EQ(m_session.m_boxes[0].helpId, 208u);
    ASSERT_EQ(m_recorder.m_hints.size(), 2u);
    for (const HintRecorder::Hint& hint : m_recorder.m_hints) {
        EXPECT_EQ(hint.pSender, nullptr);
        EXPECT_EQ(hint.lHint, LCFHINT_ITEM_ADD);
        EXPECT_EQ(hint.nType1, LCFITEM_LICENSE);
        EXPECT_EQ(hint.dwID1, dwWarehouse);
        EXPECT_EQ(hint.nType2, LCFITEM_NFO);
    }
    // Tree labels carry a leading space that the titles in the file do not have.
    EXPECT_NE(FindTreeItem(m_pView->GetTreeCtrl(), {"Warehouse", " Atlas"}), nullptr)
        << TreeText(m_pView->GetTreeCtrl());
    EXPECT_NE(FindTreeItem(m_pView->GetTreeCtrl(), {"Warehouse", " Census"}), nullptr);
    EXPECT_EQ(FindTreeItem(m_pView->GetTreeCtrl(), {"Warehouse", " Budget"}), nullptr);

    // Stock was attached from the start yet comes last, so the store does not list titles in order
    // of attachment.
    EXPECT_EQ(InfobasesInFileAfterClose("Warehouse"), (std::vector<std::string>{"Atlas", "Census", "Stock"}));
}

TEST_F(AddInfobaseTest, NamesThatDoNotFitTheBufferEndTheDialogAsCancelled) {
    std::vector<std::string> many;
    // Each name has 100 letters, its number of one to three digits and ".nfo", at least 105
    // characters. Together the 200 names need 21290, more than the 20480 of the buffer even with
    // the folder left out.
    for (int n = 0; n < 200; ++n)
        many.push_back(m_session.m_env.dir.path() + "/" + std::string(100, 'a' + n % 26) + std::to_string(n) + ".nfo");
    AnswerDialogs({[&](CDialog& d) { static_cast<CFileDialog&>(d).SetSelectedFiles(many); }});
    Press(ID_LICENSE_ADDNFO);
    EXPECT_EQ(m_nDialogsShown, 1) << "no password is asked";
    EXPECT_TRUE(m_session.m_boxes.empty());
    EXPECT_TRUE(m_recorder.m_hints.empty());
    EXPECT_EQ(InfobasesInFileAfterClose("Warehouse"), (std::vector<std::string>{"Stock"}));
}

TEST_F(AddInfobaseTest, ANameTypedWithoutExtensionTakesTheFiltersExtension) {
    const std::string typed = m_session.m_env.dir.path() + "/Budget";
    // Password() then expects the name with its extension, Budget.nfo, in the prompt, and
    // pw-Budget is the password of the file made under that name in SetUp().
    m_files[1] = typed + ".nfo";
    AnswerDialogs(
        {[&](CDialog& d) { static_cast<CFileDialog&>(d).SetSelectedFiles({typed}); }, Password(1, "pw-Budget")});
    Press(ID_LICENSE_ADDNFO);
    EXPECT_EQ(m_nDialogsShown, 2);
    EXPECT_TRUE(m_session.m_boxes.empty());
    EXPECT_EQ(InfobasesInFileAfterClose("Warehouse"), (std::vector<std::string>{"Budget", "Stock"}));
}
