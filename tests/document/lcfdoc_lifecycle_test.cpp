// The document's life on a real control file: no new files, opening, login levels, passwords, the header,
// and the one commit at close.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sqlite3.h>

#include "control_file_fixture.h"
#include "faulty_vfs.h"
#include "module.h"
#include "resource_module.h"
#include "rmadmin.h"
#include "store_call_log.h"

namespace {

using Calls = std::vector<std::string>;

// Licence names of the committed state of the file, read through a store handle of its own.
std::vector<std::string> CommittedLicences(const std::string& path) {
    // The handle opened here is separate from the document's, so a change that is not yet
    // committed stays out of the result. A failed open is recorded with an EXPECT, because an
    // ASSERT cannot return from a function that has a value.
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
        // Cleared in each round: otherwise the second path would find the first one's two calls
        // still in the log.
        ClearStoreCalls();
        EXPECT_FALSE(pDoc->OnOpenDocument(path.c_str()));
        // The handle is checked before the close, because a document left on its default
        // auto-delete deletes itself in OnCloseDocument.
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
    // The licence is made before the document opens the file: the user check at the end runs at
    // level 2, where creating a licence is refused.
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
    // The steps share one document, so each starts from the mask the one before left. Asking for
    // level 2 with a wrong password fails and keeps mask 1; the right password gives 2; the users'
    // password then fails for level 1 and keeps 2; logging out gives 0; and asking for level 3
    // ends at mask 2.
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
    // The last step left the document at level 2, which the next checks rely on.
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
        // Both licences get the same user: the header counts ann once, giving 2 licences but 1
        // user.
        for (const char* name : {"Sales", "Support"}) {
            RMLICENSEA record = Licence(name);
            ASSERT_EQ(RM_CreateLicenseA(h, &record), 0);
            ASSERT_EQ(RM_AddUserA(h, name, "ann"), 0);
        }
    });
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    // The header starts at zero, its dwSize too, so the 36 checked below must have been set during
    // the read.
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

    // CommittedLicences calls recorded functions itself, so the log is cleared after its first use
    // and compared before its second.
    ClearStoreCalls();
    Close(pDoc);
    EXPECT_EQ(StoreCalls(), (Calls{"RM_CommitLCF", "RM_CloseLCF"}));
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(CommittedLicences(m_path), std::vector<std::string>{"Sales"});
}

// Hands single bytes between this process and a child forked from it.
class Channel {
public:
    // Index 0 of a pipe is its read end and index 1 its write end. Both pipes must exist before
    // the fork, so that the child inherits them.
    Channel() {
        if (pipe(m_toChild) != 0 || pipe(m_toParent) != 0)
            std::abort();
    }
    ~Channel() {
        for (int fd : {m_toChild[0], m_toChild[1], m_toParent[0], m_toParent[1]})
            close(fd);
    }
    void TellChild(char c) { (void)!write(m_toChild[1], &c, 1); }
    void TellParent(char c) { (void)!write(m_toParent[1], &c, 1); }
    char FromChild() { return Receive(m_toParent[0]); }
    char FromParent() { return Receive(m_toChild[0]); }

private:
    static char Receive(int fd) {
        char c = 0;
        // A failed read or a closed pipe gives '?', which no caller takes for the 'r' signal.
        return read(fd, &c, 1) == 1 ? c : '?';
    }
    int m_toChild[2], m_toParent[2];
};

// Another program that reads the file, keeping its read transaction open until told to end it.
class OtherReader {
public:
    explicit OtherReader(const std::string& path) {
        // Forked while this process has no connection to the file.
        m_pid = fork();
        // The child waits for 'r' before it opens the file, so the reading can start after the
        // document has made its changes.
        if (m_pid == 0) {
            int rc = 1;
            sqlite3* db = nullptr;
            // BEGIN alone takes no lock in SQLite; the SELECT starts the read transaction, which
            // then lasts until the COMMIT that follows the next byte.
            if (m_channel.FromParent() == 'r' &&
                sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN; SELECT count(*) FROM licence;", nullptr, nullptr, nullptr) == SQLITE_OK) {
                m_channel.TellParent('r');
                m_channel.FromParent();
                rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 1;
            }
            sqlite3_close(db);
            // _exit skips the exit handlers and stdio buffers copied from the test process, which
            // would otherwise run or be written twice.
            _exit(rc);
        }
    }
    ~OtherReader() { Stop(); }
    bool StartReading() {
        m_channel.TellChild('r');
        return m_channel.FromChild() == 'r';
    }
    void Stop() {
        // Stop may be called again, from the message-box hook, the test and the destructor: m_pid
        // is 0 after the first time.
        if (m_pid <= 0)
            return;
        // The byte is needed to end the child: it holds a copy of the pipe's write end itself, so
        // closing this side would not wake its read.
        m_channel.TellChild('q');
        // Once the child has ended, its read transaction is gone, so a commit retried after Stop
        // no longer meets it.
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

private:
    Channel m_channel;
    pid_t m_pid = 0;
};

// The close's commit is blocked by another program reading the file: the user is asked, never told that the
// changes are kept. Retry saves once the reader is done; Cancel closes and the changes are lost; a box that
// gives no answer closes too, and says that they are lost.
TEST_F(DocumentTest, ABlockedCommitAtCloseAsksToRetryOrCloseAndLoseTheChanges) {
    HINSTANCE hStrings = LoadLibraryExA(TOLVANE_BIN_DIR "/QvrENU4.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(hStrings, nullptr);
    AfxSetResourceHandle(hStrings);
    struct Case {
        const char* what;
        int answer;
        const char* licence;
        Calls calls;
        std::vector<std::string> committed;
    } const cases[] = {
        {"Cancel", IDCANCEL, "Sales", {"RM_CommitLCF", "RM_CloseLCF"}, {}},
        {"no answer", 0, "Sales", {"RM_CommitLCF", "RM_CloseLCF"}, {}},
        {"Retry", IDRETRY, "Purchasing", {"RM_CommitLCF", "RM_CommitLCF", "RM_CloseLCF"}, {"Purchasing"}},
    };
    const std::string why = "Other programs kept reading the file for longer than saving waits for them.";
    // The cases share one file, so Retry comes last: the licence it commits would show up in the
    // empty lists the others expect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made before Open, because the constructor forks and an SQLite connection must not be
        // carried into a child.
        OtherReader reader(m_path);
        CLCFDoc* pDoc = Open();
        ASSERT_NE(pDoc, nullptr);
        ASSERT_EQ(pDoc->LcfLogin(1, kAdminPassword), 0);
        RMLICENSEA record = Licence(c.licence);
        unsigned long dwID = 0;
        ASSERT_EQ(pDoc->LcfLicenseNew(&record, &dwID), 0) << RM_GetErrorA();
        ASSERT_TRUE(reader.StartReading());

        std::vector<MessageBoxShown> shown;
        AfxSetMessageBoxHook([&](const MessageBoxShown& box) {
            shown.push_back(box);
            if (c.answer == IDRETRY)
                reader.Stop(); // the reader is done before the user retries
            return c.answer;
        });
        ClearStoreCalls();
        Close(pDoc);
        EXPECT_EQ(StoreCalls(), c.calls);
        reader.Stop();

        // Without an answer a second box follows to report the loss; after Cancel the user has
        // already been told, so one box is enough.
        ASSERT_EQ(shown.size(), c.answer == 0 ? 2u : 1u);
        EXPECT_EQ(shown[0].text, "The changes to " + m_path + " could not be saved.\n\n" + why +
                                     "\n\nChoose Retry to try saving them again, or Cancel to close the file and "
                                     "lose them.");
        EXPECT_EQ(shown[0].type, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
        if (c.answer == 0) {
            EXPECT_EQ(shown[1].text, "The changes to " + m_path + " could not be saved and are lost.\n\n" + why);
            EXPECT_EQ(shown[1].type, MB_OK | MB_ICONERROR);
        }
        // The file is at its last committed state, and opens again.
        EXPECT_EQ(CommittedLicences(m_path), c.committed);
    }
    // Resource lookups are turned away from the library before it is unloaded.
    AfxSetResourceHandle(nullptr);
    FreeLibrary(hStrings);
}

// The disk fails under the close's commit. On a full disk the store keeps the changes: the box offers Retry,
// which saves them once room has been made. A write error costs SQLite the transaction: the box says plainly
// that the changes are lost and offers nothing to retry, and the file stays at its last commit.
TEST_F(DocumentTest, AFailedWriteAtCloseOffersRetryOnlyWhileTheChangesAreKept) {
    HINSTANCE hStrings = LoadLibraryExA(TOLVANE_BIN_DIR "/QvrENU4.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(hStrings, nullptr);
    AfxSetResourceHandle(hStrings);
    struct Reset {
        ~Reset() { faultyvfs::SetFault(faultyvfs::Fault::None); }
    } reset;
    struct Case {
        const char* what;
        faultyvfs::Fault fault;
        std::vector<UINT> types;
        std::vector<std::string> says;
        size_t committed;
    } const cases[] = {
        {"a full disk, then room made",
         faultyvfs::Fault::DiskFull,
         {MB_RETRYCANCEL | MB_ICONEXCLAMATION},
         {"the disk may be full", "Choose Retry"},
         40},
        {"a write error", faultyvfs::Fault::WriteError, {MB_OK | MB_ICONERROR}, {"could not be saved and are lost"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        faultyvfs::SetFault(faultyvfs::Fault::None);
        const std::string path = m_dir + "/" + std::to_string(&c - cases) + ".lcf";
        ASSERT_EQ(RMX_CreateLCFA(path.c_str(), kAdminPassword, kUsersPassword), 0) << RM_GetErrorA();
        CLCFDoc* pDoc = Open(path);
        ASSERT_NE(pDoc, nullptr);
        ASSERT_EQ(pDoc->LcfLogin(1, kAdminPassword), 0);
        for (int i = 0; i < 40; ++i) {
            RMLICENSEA record = Licence(("Licence " + std::to_string(i)).c_str());
            unsigned long dwID = 0;
            ASSERT_EQ(pDoc->LcfLicenseNew(&record, &dwID), 0) << RM_GetErrorA();
        }
        std::vector<MessageBoxShown> shown;
        AfxSetMessageBoxHook([&](const MessageBoxShown& box) {
            shown.push_back(box);
            faultyvfs::SetFault(faultyvfs::Fault::None); // room is made before the user answers
            return (box.type & MB_TYPEMASK) == MB_RETRYCANCEL ? IDRETRY : IDOK;
        });
        faultyvfs::SetFault(c.fault);
        Close(pDoc);
        AfxSetMessageBoxHook({});
        ASSERT_EQ(shown.size(), c.types.size());
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i].type, c.types[i]);
        for (const std::string& words : c.says)
            EXPECT_NE(shown[0].text.find(words), std::string::npos) << shown[0].text;
        EXPECT_EQ(shown[0].text.find("Retry") != std::string::npos, c.types[0] == (MB_RETRYCANCEL | MB_ICONEXCLAMATION))
            << shown[0].text;
        EXPECT_EQ(CommittedLicences(path).size(), c.committed);
    }
    AfxSetResourceHandle(nullptr);
    FreeLibrary(hStrings);
}

} // namespace
