// The document's life on a real control file: no new files, opening, login levels, passwords, the header,
// and the one commit at close.
#include <gtest/gtest.h>

#include <fstream>
#include <sqlite3.h>

#include "control_file_fixture.h"
#include "store_call_log.h"

namespace {

using Calls = std::vector<std::string>;

// Licence names of the committed state of the file, read through a store handle of its own.
std::vector<std::string> CommittedLicences(const std::string& path) {
    std::vector<std::string> names;
    HLCF h = 0;
    EXPECT_EQ(RM_OpenLCFA(path.c_str(), &h), 0) << RM_GetErrorA();
    RM_IterateLicensesA(
        h, "*", "", 0, 1,
        [](long context, const char* name) {
            reinterpret_cast<std::vector<std::string>*>(context)->push_back(name);
            return 1;
        },
        reinterpret_cast<long>(&names));
    RM_CloseLCF(h);
    return names;
}

TEST_F(DocumentTest, NewDocumentIsRefusedWithoutAMessage) {
    CLCFDoc doc;
    doc.m_bAutoDelete = FALSE;
    ClearStoreCalls();
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(StoreCalls(), Calls{});
}

TEST_F(DocumentTest, FailedOpenShowsTheStoreTextAndLeavesNoHandle) {
    std::ofstream(m_dir + "/notes.txt") << "not a control file\n";
    for (const std::string& path : {m_dir + "/missing.lcf", m_dir, m_dir + "/notes.txt"}) {
        SCOPED_TRACE(path);
        m_shown.clear();
        CLCFDoc* pDoc = new CLCFDoc;
        ClearStoreCalls();
        EXPECT_FALSE(pDoc->OnOpenDocument(path.c_str()));
        EXPECT_EQ(pDoc->m_hLCF, 0u);
        pDoc->OnCloseDocument();
        // Nothing but the open and the error text: the close finds no handle.
        EXPECT_EQ(StoreCalls(), (Calls{"RM_OpenLCFA", "RM_GetErrorA"}));
        ASSERT_EQ(m_shown.size(), 1u);
        EXPECT_NE(m_shown[0].text.find(path), std::string::npos) << m_shown[0].text;
        EXPECT_EQ(m_shown[0].type, MB_OK);
        EXPECT_EQ(m_shown[0].helpId, 208u);
    }
}

TEST_F(DocumentTest, OpenedDocumentIsNotLoggedIn) {
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_NE(pDoc->m_hLCF, 0u);
    EXPECT_EQ(pDoc->GetAccessMask(), 0u);
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(pDoc->GetTitle(), "acme.lcf");
}

TEST_F(DocumentTest, LoginSetsTheLevelTheStoreGrantedAndAFailedLoginKeepsTheLevel) {
    Build([](HLCF h) {
        RMLICENSEA record = Licence("Sales");
        ASSERT_EQ(RM_CreateLicenseA(h, &record), 0);
    });
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    const unsigned long dwSales = pDoc->GetLicenseID("Sales");
    struct Step {
        const char* what;
        int nLevel; // 0: log out
        const char* pszPassword;
        bool bSucceeds;
        unsigned long dwMask;
    };
    const Step steps[] = {
        {"level 1", 1, kAdminPassword, true, 1}, {"wrong password keeps level 1", 2, "wrong", false, 1},
        {"level 2", 2, kUsersPassword, true, 2}, {"level-2 password is no level-1 login", 1, kUsersPassword, false, 2},
        {"log out", 0, nullptr, true, 0},        {"any other level is level 2", 3, kUsersPassword, true, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        int nResult = step.nLevel ? pDoc->LcfLogin(step.nLevel, step.pszPassword) : pDoc->LcfLogout();
        EXPECT_EQ(nResult == 0, step.bSucceeds);
        EXPECT_EQ(pDoc->GetAccessMask(), step.dwMask);
    }

    // At level 2 the store lets users change, licences not; logged out, nothing.
    unsigned long dwID = 0;
    EXPECT_EQ(pDoc->LcfLicenseUserAdd(dwSales, "ann", &dwID), 0) << RM_GetErrorA();
    RMLICENSEA record = Licence("Support");
    EXPECT_NE(pDoc->LcfLicenseNew(&record, &dwID), 0);
    ASSERT_EQ(pDoc->LcfLogout(), 0);
    EXPECT_NE(pDoc->LcfLicenseUserAdd(dwSales, "bob", &dwID), 0);
    EXPECT_TRUE(m_shown.empty());
}

TEST_F(DocumentTest, PasswordChangeKeepsTheLevel) {
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    ASSERT_EQ(pDoc->LcfLogin(2, kUsersPassword), 0);
    EXPECT_NE(pDoc->LcfPasswordSet(2, "wrong", "changed"), 0);
    ASSERT_EQ(pDoc->LcfPasswordSet(2, kUsersPassword, "changed"), 0) << RM_GetErrorA();
    EXPECT_EQ(pDoc->GetAccessMask(), 2u);
    ASSERT_EQ(pDoc->LcfLogout(), 0);
    EXPECT_NE(pDoc->LcfLogin(2, kUsersPassword), 0);
    EXPECT_EQ(pDoc->LcfLogin(2, "changed"), 0);
}

TEST_F(DocumentTest, HeaderReadSetsTheSizeAndFillsTheHeader) {
    Build([](HLCF h) {
        for (const char* name : {"Sales", "Support"}) {
            RMLICENSEA record = Licence(name);
            ASSERT_EQ(RM_CreateLicenseA(h, &record), 0);
            ASSERT_EQ(RM_AddUserA(h, name, "ann"), 0);
        }
    });
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    RMLCFHEADER header{};
    ASSERT_EQ(pDoc->LcfHeaderRead(&header), 0) << RM_GetErrorA();
    EXPECT_EQ(header.dwSize, 36u);
    EXPECT_EQ(header.dwLicenses, 2u);
    EXPECT_EQ(header.dwUsers, 1u);
}

TEST_F(DocumentTest, CloseCommitsOnceAndThenClosesTheHandle) {
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    ASSERT_EQ(pDoc->LcfLogin(1, kAdminPassword), 0);
    RMLICENSEA record = Licence("Sales");
    unsigned long dwID = 0;
    ASSERT_EQ(pDoc->LcfLicenseNew(&record, &dwID), 0) << RM_GetErrorA();
    // Nothing is committed before the close.
    EXPECT_EQ(CommittedLicences(m_path), std::vector<std::string>{});

    ClearStoreCalls();
    Close(pDoc);
    EXPECT_EQ(StoreCalls(), (Calls{"RM_CommitLCF", "RM_CloseLCF"}));
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(CommittedLicences(m_path), std::vector<std::string>{"Sales"});
}

TEST_F(DocumentTest, FailedCommitAtCloseIsShownAndTheHandleStillCloses) {
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    ASSERT_EQ(pDoc->LcfLogin(1, kAdminPassword), 0);
    RMLICENSEA record = Licence("Sales");
    unsigned long dwID = 0;
    ASSERT_EQ(pDoc->LcfLicenseNew(&record, &dwID), 0) << RM_GetErrorA();

    // Another reader keeps its read transaction open longer than the store retries the commit.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM licence;", nullptr, nullptr, nullptr), SQLITE_OK);

    ClearStoreCalls();
    Close(pDoc);
    EXPECT_EQ(StoreCalls(), (Calls{"RM_CommitLCF", "RM_GetErrorA", "RM_CloseLCF"}));
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_FALSE(m_shown[0].text.empty());
    EXPECT_EQ(m_shown[0].type, MB_OK);
    EXPECT_EQ(m_shown[0].helpId, 208u);

    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    // The file is at its last committed state, and opens again.
    EXPECT_EQ(CommittedLicences(m_path), std::vector<std::string>{});
}

} // namespace
