// One file is one document, whatever name it is opened by: other spellings, a symbolic link, a hard link.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "app_session.h"
#include "control_files.h"
#include "lcfdoc.h"

namespace {

namespace fs = std::filesystem;

// The path with symbolic links, "." and ".." resolved, or "" when realpath fails, for instance on
// a missing file. Needed because the test directory may itself be reached through a link.
std::string Canonical(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? buf : "";
}

TEST(OpenTwice, EveryNameOfAnOpenFileFindsItsDocument) {
    AppSession session;
    const std::string dir = session.m_env.dir.path();
    const std::string path = MakeAcmeControlFile(dir);
    fs::create_directory(dir + "/sub");
    fs::create_symlink(path, dir + "/link.lcf");
    // Unlike link.lcf, a hard link does not resolve to acme.lcf: realpath leaves hard.lcf as it
    // is, so comparing canonical paths alone cannot match it.
    fs::create_hard_link(path, dir + "/hard.lcf");
    ASSERT_TRUE(session.Start({path}));
    CLCFDoc* pDoc = session.ActiveDocument();
    ASSERT_NE(pDoc, nullptr);

    const std::string oldCwd = fs::current_path();
    // The relative name "../acme.lcf" reaches the file only from inside sub. The working directory
    // belongs to the whole process, so it is put back after the loop, whose EXPECT checks never
    // leave the test early.
    ASSERT_EQ(chdir((dir + "/sub").c_str()), 0);
    for (const std::string& name : {std::string("../acme.lcf"), dir + "/sub/../acme.lcf", dir + "//./acme.lcf",
                                    dir + "/link.lcf", dir + "/hard.lcf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(session.m_app.OpenDocumentFile(name.c_str()), pDoc);
        session.Pump();
    }
    ASSERT_EQ(chdir(oldCwd.c_str()), 0);
    EXPECT_EQ(session.m_app.m_pDocManager->GetDocumentCount(), 1);
    EXPECT_TRUE(session.m_boxes.empty());
    EXPECT_EQ(pDoc->GetPathName().str(), path) << "shown as the user first named it";
    session.End();
}

TEST(OpenTwice, TheRecentFileListHoldsTheCanonicalPathAndTheTitleTheUsersName) {
    AppSession session;
    const std::string dir = session.m_env.dir.path();
    const std::string path = MakeAcmeControlFile(dir);
    fs::create_symlink(path, dir + "/link.lcf");
    // Opened through the link, the document takes its title from link.lcf while the recent list
    // holds the resolved acme.lcf.
    ASSERT_TRUE(session.Start({dir + "/./link.lcf"}));
    CLCFDoc* pDoc = session.ActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetTitle().str(), "link.lcf");
    ASSERT_GE(session.m_app.m_pRecentFileList->GetCount(), 1);
    EXPECT_EQ((*session.m_app.m_pRecentFileList)[0].str(), Canonical(path));
    session.End();
}

} // namespace
