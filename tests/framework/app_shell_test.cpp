// The application object's shell side: command line, recent files, file-type registration, shell open.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QThread>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "dde.h"
#include "dde_wire.h"
#include "framework_fixture.h"
#include "process.h"

namespace {

// A file that is missing or cannot be opened reads as an empty string, so a caller that must tell
// the two apart has to check for the file itself.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits, within a generous bound, for another process to leave a file behind.
bool WaitForFile(const std::string& path) {
    // 400 tries, 25 ms apart, give the other process about ten seconds.
    for (int i = 0; i < 400; ++i) {
        if (QFileInfo::exists(QString::fromStdString(path)))
            return true;
        QThread::msleep(25);
    }
    return false;
}

// The same for a file another process appends a line to: it may exist before the line is in it.
bool WaitForLine(const std::string& path) {
    for (int i = 0; i < 400; ++i) {
        // A missing file reads as empty and so counts as not ready. The closing line break is
        // written last, so its presence means that the line is complete.
        const std::string text = ReadFile(path);
        if (!text.empty() && text.back() == '\n')
            return true;
        QThread::msleep(25);
    }
    return false;
}

// Notes the path of each document it is asked to open instead of loading anything, so that tests
// can check what was opened and in which order. With modalMs set, it also measures whether one
// open starts inside another.
class ShellApp : public RecordingApp {
public:
    std::vector<std::string> opened;
    int modalMs = 0; // when set, each open waits this long in a loop of its own, as a message box does
    // How many opens are running now, and the highest number seen at once. Both stay 0 while
    // modalMs is 0.
    int depth = 0, maxDepth = 0;
    CDocument* OpenDocumentFile(const char* lpszFileName) override {
        opened.push_back(lpszFileName);
        if (modalMs > 0) {
            // Counted before the loop below: an open started from within that loop would raise
            // depth to 2, and maxDepth keeps that value after both have returned.
            maxDepth = std::max(maxDepth, ++depth);
            QElapsedTimer t;
            t.start();
            // Events are handled during the wait, so further open requests can arrive while this
            // one is unfinished.
            while (t.elapsed() < modalMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            --depth;
        }
        // A null result would mean a failed open. One static document serves every call, as
        // nothing is loaded into it.
        static CDocument s_document;
        return &s_document;
    }
};

class AppShellTest : public FrameworkTest {
protected:
    // The fixture's application is created here, and that is what makes the static_cast in App()
    // valid.
    CWinApp* NewApp() override { return new ShellApp; }
    ShellApp& App() { return *static_cast<ShellApp*>(m_pApp.get()); }
    // The arguments go in without a program name: {"a.lcf"} alone already yields a file to open.
    // They stay in m_argv after the call.
    CCommandLineInfo Parse(const std::vector<std::string>& args) {
        App().m_argv = args;
        CCommandLineInfo info;
        App().ParseCommandLine(info);
        return info;
    }
};

// Document templates take a runtime class, so an empty document type with dynamic creation is
// enough for the registration tests.
class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)

TEST_F(AppShellTest, CommandLineKnowsTheShellSwitchesAndKeepsAbsolutePathsAsFiles) {
    struct Case {
        std::vector<std::string> args;
        int command;
        const char* file;
    };
    // A leading slash alone does not make a switch: /dde is one, while /home/x/p.lcf is a file.
    // Switches work with either a dash or a slash and in any case, and -l1031 is passed over
    // without being taken for the file.
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, ""},
        {{"a.lcf"}, CCommandLineInfo::FileOpen, "a.lcf"},
        {{"/home/x/p.lcf"}, CCommandLineInfo::FileOpen, "/home/x/p.lcf"},
        {{"-l1031", "b.lcf"}, CCommandLineInfo::FileOpen, "b.lcf"},
        {{"/dde", "/srv/c.lcf"}, CCommandLineInfo::FileDDE, "/srv/c.lcf"},
        {{"-DDE", "d.lcf"}, CCommandLineInfo::FileDDE, "d.lcf"},
        {{"/Register"}, CCommandLineInfo::AppRegister, ""},
    };
    for (const Case& c : cases) {
        CCommandLineInfo info = Parse(c.args);
        // The last argument labels a failure; the first case has no arguments, and back() must not
        // be called on an empty vector.
        EXPECT_EQ(info.m_nShellCommand, c.command) << (c.args.empty() ? "" : c.args.back());
        EXPECT_EQ(info.m_strFileName, CString(c.file));
    }
}

TEST_F(AppShellTest, RecentFileListKeepsTheNewestFourInTheInitialisationFile) {
    // With room for four, adding 1 to 5 leaves 5, 4, 3, 2 and drops 1. Adding 3 again moves it to
    // the front without a second entry, which gives 3, 5, 4, 2.
    App().LoadStdProfileSettings(4);
    for (const char* f : {"/f/1.lcf", "/f/2.lcf", "/f/3.lcf", "/f/4.lcf", "/f/5.lcf", "/f/3.lcf"})
        App().AddToRecentFileList(f);
    std::string ini = getenv("XDG_CONFIG_HOME") + std::string("/") + App().m_pszExeName + ".ini";
    EXPECT_EQ(AfxGetProfileFilePath(), CString(ini));
    std::string text = ReadFile(ini);
    EXPECT_NE(text.find("[Recent File List]"), std::string::npos);
    // A second list reads the file afresh, so the order checked below is the stored one and not
    // just what the application holds in memory.
    CRecentFileList reread(0, "Recent File List", "File%d", 4);
    reread.ReadList();
    ASSERT_EQ(reread.GetCount(), 4);
    std::vector<std::string> got;
    for (int i = 0; i < reread.GetCount(); ++i)
        got.push_back(reread[i].str());
    EXPECT_EQ(got, (std::vector<std::string>{"/f/3.lcf", "/f/5.lcf", "/f/4.lcf", "/f/2.lcf"}));
}

TEST_F(AppShellTest, RecentFileListIsWrittenOnlyWhenItChanges) {
    const std::string ini = AfxGetProfileFilePath().str();
    // Gives the file's inode number, or 0 when there is no file. The new file exists beside the
    // old one until the rename, so one writing always changes the number.
    auto written = [&] {
        // Every writing renames a new file over the old one.
        struct stat info {};
        return stat(ini.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    App().LoadStdProfileSettings(4);
    App().AddToRecentFileList("/f/1.lcf");
    App().AddToRecentFileList("/f/2.lcf");
    const ino_t afterAdds = written();
    // Without a file both sides of the later comparisons would be 0, and they would pass without
    // showing anything.
    ASSERT_NE(afterAdds, 0u);
    App().AddToRecentFileList("/f/2.lcf");
    App().SaveStdProfileSettings();
    EXPECT_EQ(written(), afterAdds) << "the newest file again changes nothing";
    App().LoadStdProfileSettings(4);
    App().SaveStdProfileSettings();
    EXPECT_EQ(written(), afterAdds) << "a list read and saved unchanged";
    // The list holds 2, 1 at this point, so adding 1 changes the order to 1, 2 and the file has to
    // be written.
    App().AddToRecentFileList("/f/1.lcf");
    EXPECT_NE(written(), afterAdds);
    CRecentFileList reread(0, "Recent File List", "File%d", 4);
    reread.ReadList();
    ASSERT_EQ(reread.GetCount(), 2);
    EXPECT_EQ(reread[0], "/f/1.lcf");
    EXPECT_EQ(reread[1], "/f/2.lcf");
}

TEST_F(AppShellTest, APathWithALineBreakStaysOutOfTheRecentFileListAndEveryValueReadsBackExactly) {
    App().LoadStdProfileSettings(4);
    App().AddToRecentFileList("/f/1.lcf");
    // Written as it stands, this path would end its own line and add a section and a File1 entry
    // to the file. The next path has only a carriage return, which must be refused as well.
    App().AddToRecentFileList("/f/evil.lcf\n[Injected]\nFile1=/f/planted.lcf");
    App().AddToRecentFileList("/f/evil\r.lcf");
    ASSERT_EQ(App().m_pRecentFileList->GetCount(), 1);
    EXPECT_EQ((*App().m_pRecentFileList)[0].str(), "/f/1.lcf");

    // Collects what a line-based file could lose or misread: spaces at both ends, line breaks, a
    // section header, a backslash, a tab, a control character and the signs for comments and keys.
    const std::string odd = " lead\n[Injected]\r\nFile1=x\\y\t\x01; # = ] trail ";
    ASSERT_TRUE(App().WriteProfileString("Settings", "Odd", odd.c_str()));
    // Here the backslash and the n are two ordinary characters. Unless backslashes are escaped
    // too, the value would read back as a line break.
    ASSERT_TRUE(App().WriteProfileString("Settings", "Back\\slash", "\\n is no line break"));
    EXPECT_EQ(App().GetProfileString("Settings", "Odd", "").str(), odd);
    EXPECT_EQ(App().GetProfileString("Settings", "Back\\slash", "").str(), "\\n is no line break");
    const std::string ini = AfxGetProfileFilePath().str();
    // The value does contain a line break followed by [Injected], so finding that sequence in the
    // file would mean that it had been stored unescaped.
    EXPECT_EQ(ReadFile(ini).find("\n[Injected]"), std::string::npos) << "no section of its own: " << ReadFile(ini);
    struct stat st;
    ASSERT_EQ(stat(ini.c_str(), &st), 0);
    // Only the owner may read and write the file; group and others get no access.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "it lists private paths";
}

// The initialisation file is the user's too: the list's writing keeps the user's comments and other sections,
// and a file the program cannot read is not written over.
TEST_F(AppShellTest, TheRecentFileListChangesOnlyItsOwnLinesOfTheFile) {
    const std::string ini = AfxGetProfileFilePath().str();
    const std::string mine = "; my notes\n[Recent File List]\nFile1=/f/old.lcf\n; pinned below\nFile2=/f/two.lcf\n\n"
                             "[Settings]\nColour=blue\n";
    // The test writes the file before the program does, so its folder may not exist yet.
    std::filesystem::create_directories(std::filesystem::path(ini).parent_path());
    std::ofstream(ini) << mine;
    App().LoadStdProfileSettings(4);
    ASSERT_EQ(App().m_pRecentFileList->GetCount(), 2);
    App().AddToRecentFileList("/f/new.lcf");
    // The values move down by one, old.lcf from File1 to File2 and two.lcf from File2 to the new
    // File3, while the comment keeps its place between the first two lines. File3 goes straight
    // after File2, before the blank line that ends the section.
    EXPECT_EQ(ReadFile(ini), "; my notes\n[Recent File List]\nFile1=/f/new.lcf\n; pinned below\nFile2=/f/old.lcf\n"
                             "File3=/f/two.lcf\n\n[Settings]\nColour=blue\n");
    // The file says Settings and Colour: section and key names are found whatever their case.
    EXPECT_EQ(App().GetProfileString("settings", "colour", "").str(), "blue");

    // 2 << 20 is 2,097,152, so this one value is 2 MiB long, more than the program agrees to read.
    const std::string tooLarge = "[Recent File List]\nFile1=" + std::string(2 << 20, 'x') + "\n";
    std::ofstream(ini) << tooLarge;
    // The list cannot be loaded from this file. Adding a path afterwards must not write a new list
    // over it, and a direct write has to report failure.
    App().LoadStdProfileSettings(4);
    App().AddToRecentFileList("/f/other.lcf");
    EXPECT_FALSE(App().WriteProfileString("Settings", "Colour", "red"));
    EXPECT_EQ(ReadFile(ini), tooLarge) << "what the program could not read is not lost";
}

TEST_F(AppShellTest, FileTypeRegistrationWritesOnlyWhatChanged) {
    // A stand-in for the desktop's database tools, so that nothing outside the test is touched.
    std::string bin = TempPath("bin");
    QDir().mkpath(QString::fromStdString(bin));
    std::string marker = TempPath("mime-updated");
    {
        // The block closes the stream before the script is used: its text is then complete, and
        // Linux will not run a file that is still open for writing.
        std::ofstream script(bin + "/update-mime-database");
        // Each run appends its first argument, the folder it was told to update, as one line of
        // the marker file.
        script << "#!/bin/sh\necho \"$1\" >> '" << marker << "'\n";
    }
    chmod((bin + "/update-mime-database").c_str(), 0755);
    std::string path = bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    setenv("PATH", path.c_str(), 1);

    App().AddDocTemplate(
        new CMultiDocTemplate(2, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CView)));
    App().AddDocTemplate(
        new CMultiDocTemplate(3, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CView)));
    App().RegisterShellFileTypes(FALSE);

    std::string data = getenv("XDG_DATA_HOME");
    // The file name joins the program's name and the MIME type's subtype,
    // application/x-tolvanetest.document without the part before the slash.
    std::string xml = data + "/mime/packages/" + App().m_pszExeName + "-x-tolvanetest.document.xml";
    std::string desktop = data + "/applications/" + App().m_pszExeName + ".desktop";
    std::string xmlText = ReadFile(xml), desktopText = ReadFile(desktop);
    EXPECT_NE(xmlText.find("<glob pattern=\"*.tst\"/>"), std::string::npos);
    EXPECT_NE(xmlText.find("Tolvane test file"), std::string::npos);
    // The desktop starts the program with /dde and the file, which the command line reads as
    // FileDDE, so that a running instance can take the file over.
    EXPECT_NE(desktopText.find(" /dde %f\n"), std::string::npos);
    // The line ends right after the first semicolon: two templates were added, but only one type
    // is registered.
    EXPECT_NE(desktopText.find("MimeType=application/x-tolvanetest.document;\n"), std::string::npos);
    // The tool runs as a process of its own and may finish after the registration has returned.
    ASSERT_TRUE(WaitForLine(marker));
    EXPECT_EQ(ReadFile(marker), data + "/mime\n");

    struct stat before {
    }, after{};
    stat(xml.c_str(), &before);
    // Removed so that a marker found further down comes from a later run of the tool. Inode and
    // time are compared together: a replaced file changes the first, one rewritten in place the
    // second.
    std::remove(marker.c_str());
    App().RegisterShellFileTypes(FALSE);
    stat(xml.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);

    // Changed content is written again, and the database brought up to date.
    std::ofstream(xml) << "stale";
    App().RegisterShellFileTypes(FALSE);
    EXPECT_EQ(ReadFile(xml), xmlText);
    EXPECT_TRUE(WaitForFile(marker));
}

// A program installed with a MIME type file registers a type that file defines as the file defines it,
// without the file's other types; a type the file does not define gets a definition of its own.
TEST_F(AppShellTest, AnInstalledMimeTypeFileDefinesItsTypesAsItStands) {
    const std::string bin = TempPath("bin");
    QDir().mkpath(QString::fromStdString(bin));
    std::ofstream(bin + "/update-mime-database") << "#!/bin/sh\n";
    chmod((bin + "/update-mime-database").c_str(), 0755);
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    App().AddDocTemplate(
        new CMultiDocTemplate(2, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CView)));
    const std::string xml =
        std::string(getenv("XDG_DATA_HOME")) + "/mime/packages/" + App().m_pszExeName + "-x-tolvanetest.document.xml";

    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n",
                      tail = "</mime-info>\n";
    const std::string ours = "  <mime-type type=\"application/x-tolvanetest.document\">\n"
                             "    <comment>Test file</comment>\n"
                             "    <comment xml:lang=\"de\">Testdatei</comment>\n"
                             "    <sub-class-of type=\"application/vnd.sqlite3\"/>\n"
                             "    <glob pattern=\"*.tst\"/>\n"
                             "  </mime-type>\n";
    const std::string other = "  <mime-type type=\"application/x-other\">\n"
                              "    <glob pattern=\"*.oth\"/>\n"
                              "  </mime-type>\n";
    // The installed text may define several types, but only the definition of this program's type
    // is expected in the written file, unchanged and between the same first and last lines.
    struct Case {
        const char* label;
        std::string installed, written; // written empty: the program's own definition
    } cases[] = {
        {"only its type", head + ours + tail, head + ours + tail},
        {"among other types", head + other + ours + other + tail, head + ours + tail},
        {"another type only", head + other + tail, ""},
    };
    // The rounds share one target file, which is not removed in between. The last round therefore
    // also shows that a definition copied from the installed file gives way to the program's own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // This points into the case's string, which ends with the test, so it is set back to null
        // after the loop.
        App().m_pszMimeInfo = c.installed.c_str();
        App().RegisterShellFileTypes(FALSE);
        const std::string text = ReadFile(xml);
        if (c.written.empty()) {
            EXPECT_NE(text.find("<comment>Tolvane test file</comment>"), std::string::npos) << text;
            EXPECT_EQ(text.find("x-other"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, c.written);
        }
    }
    App().m_pszMimeInfo = nullptr;
    setenv("PATH", oldPath.c_str(), 1);
}

// A request naming a path longer than the system allows is refused unread; requests that arrive while one
// is being opened (its message box open) wait for it and are opened one after another.
TEST_F(AppShellTest, ShellOpenRequestsAreCheckedAndHandledOneAtATime) {
    std::string dir = TempPath("client");
    QDir().mkpath(QString::fromStdString(dir));
    // One slash, PATH_MAX + 10 letters and four characters of extension come to PATH_MAX + 15,
    // over the limit whatever the system's value is.
    const std::string tooLong = "/" + std::string(PATH_MAX + 10, 'x') + ".tst";
    // The client takes its requests from this file, one on each line, so the file must be complete
    // before the client starts.
    std::ofstream(dir + "/requests") << tooLong << "\n/srv/a.tst\n/srv/b.tst\n/srv/c.tst\n";
    App().EnableShellOpen();
    CCommandLineInfo nothing;
    // Finishes the start without opening a document, so opened holds only what the client asks
    // for.
    nothing.m_nShellCommand = CCommandLineInfo::FileNothing;
    ASSERT_TRUE(App().ProcessShellCommand(nothing));
    // Each open lasts 300 ms, which leaves time for the next request to arrive while it is still
    // running.
    App().modalMs = 300;

    pid_t pid = 0;
    ASSERT_TRUE(StartProcess(SHELL_OPEN_CLIENT_PATH, {dir}, FALSE, &pid));
    QElapsedTimer t;
    t.start();
    // The requests are served by this process's event loop, so it has to keep turning while the
    // client waits for answers. The loop ends once three files are open and the results are
    // written, or after 30 seconds.
    while (t.elapsed() < 30000 &&
           (App().opened.size() < 3 || !QFileInfo::exists(QString::fromStdString(dir + "/results"))))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    int code = -1;
    ASSERT_TRUE(WaitForProcess(pid, 30000, &code));
    EXPECT_EQ(code, 0);

    // One answer for each request in order: "here" means that the request was not taken over,
    // "handed" that it was.
    EXPECT_EQ(ReadFile(dir + "/results"), "here\nhanded\nhanded\nhanded\n") << "the over-long path is refused";
    EXPECT_EQ(App().opened, (std::vector<std::string>{"/srv/a.tst", "/srv/b.tst", "/srv/c.tst"}));
    // 2 would mean that an open had started inside another; 0 would mean that the timed wait had
    // never run.
    EXPECT_EQ(App().maxDepth, 1) << "one request at a time";
}

// A request whose path holds a NUL byte names no file: it is refused, never opened cut short at the NUL.
TEST_F(AppShellTest, AnOpenRequestWithANulByteIsRefused) {
    App().EnableShellOpen();
    CCommandLineInfo nothing;
    nothing.m_nShellCommand = CCommandLineInfo::FileNothing;
    ASSERT_TRUE(App().ProcessShellCommand(nothing));
    // The test is its own client: it connects to the application in the same process, under the
    // program's name and the topic System.
    DWORD client = 0;
    ASSERT_EQ(DdeInitializeA(&client, nullptr, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
    HSZ service = DdeCreateStringHandleA(client, App().m_pszExeName, CP_WINANSI);
    HSZ topic = DdeCreateStringHandleA(client, "System", CP_WINANSI);
    HCONV conv = DdeConnect(client, service, topic, nullptr);
    ASSERT_NE(conv, nullptr);
    // The lengths are given because a string built from the literal alone would stop at the first
    // NUL. They include the closing NUL: 7 characters up to the opening quote, 12 or 11 of path, 3
    // to close and the NUL make 23 and 22.
    const struct {
        std::string command;
        bool accepted;
    } rows[] = {
        {std::string("[open(\"/srv/a\0b.tst\")]\0", 23), false},
        {std::string("[open(\"/srv/ab.tst\")]\0", 22), true},
    };
    for (const auto& r : rows) {
        // A null result means that the request was refused. The call waits up to 5000 ms for the
        // answer.
        const HDDEDATA result =
            DdeClientTransaction(reinterpret_cast<const BYTE*>(r.command.data()), DWORD(r.command.size()), conv,
                                 nullptr, CF_TEXT, XTYP_EXECUTE, 5000, nullptr);
        EXPECT_EQ(result != nullptr, r.accepted) << r.command.size();
    }
    // Gives an open that is still queued its turn before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(App().opened, std::vector<std::string>{"/srv/ab.tst"});
    // The string handles belong to this client instance, so they are freed before it is closed.
    DdeFreeStringHandle(client, service);
    DdeFreeStringHandle(client, topic);
    DdeUninitialize(client);
}

TEST_F(AppShellTest, AnInstalledProgramKeepsTheFileTypeAndTakesAwayAnEarlierRegistration) {
    App().AddDocTemplate(
        new CMultiDocTemplate(2, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CView)));
    // Plays the part of a system-wide data folder; XDG_DATA_DIRS points to it below, so the
    // machine's own installed entries have no influence.
    const std::string system = TempPath("system");
    QDir().mkpath(QString::fromStdString(system + "/applications"));
    // Stand-ins for the desktop's database tools, so that nothing runs after the test.
    const std::string bin = TempPath("bin");
    QDir().mkpath(QString::fromStdString(bin));
    for (const char* tool : {"/update-mime-database", "/update-desktop-database"}) {
        std::ofstream(bin + tool) << "#!/bin/sh\n";
        chmod((bin + tool).c_str(), 0755);
    }
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    // readlink adds no closing NUL. The zero-filled array and the byte held back from the size
    // supply it.
    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string data = getenv("XDG_DATA_HOME");
    const std::string desktop = data + "/applications/" + App().m_pszExeName + ".desktop";
    const std::string mime = data + "/mime/packages/" + App().m_pszExeName + "-x-tolvanetest.document.xml";
    const std::string installed = system + "/applications/" + App().m_pszExeName + ".desktop";
    // An unset variable and an empty one are different states, so the flag is kept to restore the
    // right one at the end.
    const bool bHadOld = getenv("XDG_DATA_DIRS") != nullptr;
    const std::string old = bHadOld ? getenv("XDG_DATA_DIRS") : "";
    // What an earlier registration of a build tree's program left in the user's folder, and an entry of the
    // user's own making.
    const std::string registeredElsewhere = "[Desktop Entry]\nType=Application\nName=Test\n"
                                            "Exec=\"/home/dev/tolvane/build/release/bin/tolvane\" /dde %f\n";
    const std::string usersOwn = "[Desktop Entry]\nType=Application\nName=Mine\nExec=tolvane -l1031 %f\n";
    struct Case {
        const char* label;
        std::string installedExec; // empty: no installed entry
        std::string userEntry;     // the user's entry before the start; empty: none
        const char* after;         // "self": this program's registration; "gone"; "kept": as it was
    } cases[] = {
        {"nothing installed: this program registers", "", "", "self"},
        {"nothing installed: an earlier registration is made this program's", "", registeredElsewhere, "self"},
        {"another program installed: this one does not take the type", "/bin/true %f", "", "gone"},
        {"another program installed: an earlier registration goes", "/bin/true %f", registeredElsewhere, "gone"},
        {"this program installed", std::string(self) + " %f", "", "gone"},
        {"this program installed through a link", system + "/link %f", "", "gone"},
        {"this program installed replaces a registration for another executable", std::string(self) + " %f",
         registeredElsewhere, "gone"},
        {"an entry the user made stays", std::string(self) + " %f", usersOwn, "kept"},
        {"an installed entry whose program has gone owns nothing", system + "/removed %f", "", "self"},
    };
    // The link leads to this very executable, so the entry naming it counts as this program.
    // Nothing creates system + "/removed", so that entry names a program that does not exist.
    symlink(self, (system + "/link").c_str());
    setenv("XDG_DATA_DIRS", system.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case starts without any of the three files, so nothing carries over from the case
        // before.
        std::remove(desktop.c_str());
        std::remove(mime.c_str());
        std::remove(installed.c_str());
        if (!c.installedExec.empty())
            std::ofstream(installed) << "[Desktop Entry]\nType=Application\nName=Test\nExec=" << c.installedExec
                                     << "\n";
        // Both the desktop entry and the type definition are laid down, so "gone" shows that the
        // two are removed together. Where a case has no user entry, "gone" shows that neither was
        // created.
        if (!c.userEntry.empty()) {
            QDir().mkpath(QString::fromStdString(data + "/applications"));
            QDir().mkpath(QString::fromStdString(data + "/mime/packages"));
            std::ofstream(desktop) << c.userEntry;
            std::ofstream(mime) << "<mime-info/>";
        }
        App().RegisterShellFileTypes(FALSE);
        const std::string entry = ReadFile(desktop);
        // The text is turned into a string because comparing two char pointers would compare
        // addresses.
        if (std::string(c.after) == "self") {
            EXPECT_NE(entry.find("Exec=\"" + std::string(self) + "\" /dde %f\n"), std::string::npos) << entry;
            EXPECT_NE(ReadFile(mime).find("*.tst"), std::string::npos);
        } else if (std::string(c.after) == "gone") {
            EXPECT_NE(access(desktop.c_str(), F_OK), 0) << entry;
            EXPECT_NE(access(mime.c_str(), F_OK), 0);
        } else {
            EXPECT_EQ(entry, c.userEntry);
        }
    }
    setenv("PATH", oldPath.c_str(), 1);
    if (bHadOld)
        setenv("XDG_DATA_DIRS", old.c_str(), 1);
    else
        unsetenv("XDG_DATA_DIRS");
}

TEST_F(AppShellTest, ShellOpenIsHandedToARunningInstance) {
    std::string dir = TempPath("shell");
    QDir().mkpath(QString::fromStdString(dir));
    pid_t pid = 0;
    ASSERT_TRUE(StartProcess(SHELL_OPEN_SERVER_PATH, {dir}, FALSE, &pid));
    // The request below must not be sent before the other instance is ready: with nobody to
    // answer, the file would be opened here.
    ASSERT_TRUE(WaitForFile(dir + "/ready"));
    App().EnableShellOpen();

    // A plain start with a file opens it here, even with another instance running.
    CCommandLineInfo plain = Parse({"here.tst"});
    EXPECT_TRUE(App().ProcessShellCommand(plain));
    EXPECT_EQ(App().opened, std::vector<std::string>{"here.tst"});

    // The shell's request goes to the running instance; this process then ends its start.
    CCommandLineInfo shell = Parse({"/dde", "/srv/files/there one.tst"});
    // FALSE tells the caller to end the program, as the other instance has taken the file.
    EXPECT_FALSE(App().ProcessShellCommand(shell));
    int code = -1;
    ASSERT_TRUE(WaitForProcess(pid, 30000, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(dir + "/opened"), "/srv/files/there one.tst");
    // The instance that ended cleanly took its socket file with it.
    for (const auto& entry : std::filesystem::directory_iterator(platform_detail::dde::SocketDirectory()))
        EXPECT_NE(entry.path().extension(), ".sock") << entry.path();
    // Still only here.tst: handing the request over opened nothing in this process.
    EXPECT_EQ(App().opened.size(), 1u);

    // With nobody left to answer, the shell's request opens the file here.
    CCommandLineInfo alone = Parse({"/dde", "/srv/files/alone.tst"});
    EXPECT_TRUE(App().ProcessShellCommand(alone));
    EXPECT_EQ(App().opened.back(), "/srv/files/alone.tst");
}

} // namespace

namespace {

TEST_F(AppShellTest, QtsOwnTextsFollowTheChosenLanguage) {
    // A file type named in two languages, as the program's own is.
    const QString packages = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/mime/packages");
    ASSERT_TRUE(QDir().mkpath(packages));
    QFile xml(packages + QStringLiteral("/test.xml"));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write("<?xml version=\"1.0\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"application/x-tolvane-test\"><comment>Test file</comment>"
              "<comment xml:lang=\"de\">Testdatei</comment><glob pattern=\"*.tst\"/></mime-type>\n"
              "</mime-info>\n");
    // Closing writes out the buffered text, so the file is complete when the MIME database looks
    // for the type.
    xml.close();
    // Fetched once, before any language is chosen. The name is looked up at each call of
    // comment(), so the same object answers in English first and in German later.
    const QMimeType type = QMimeDatabase().mimeTypeForName(QStringLiteral("application/x-tolvane-test"));
    ASSERT_TRUE(type.isValid());
    ASSERT_TRUE(App().LoadQtTranslations("en"));
    EXPECT_EQ(type.comment(), QStringLiteral("Test file"));
    ASSERT_TRUE(App().LoadQtTranslations("de"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    // The file dialog's type column: the file type's German name from the MIME database.
    EXPECT_EQ(QLocale().language(), QLocale::German);
    EXPECT_EQ(type.comment(), QStringLiteral("Testdatei"));
    // A language without translations reports failure and also takes the German ones away: the
    // button text falls back to its source text and the locale to the system's.
    EXPECT_FALSE(App().LoadQtTranslations("xx"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    EXPECT_EQ(QLocale(), QLocale::system());
}

} // namespace

namespace {

// Does without the fixture because the application runs in a child process. The folders set here
// reach it through the inherited environment.
TEST(WinMainTest, ExitInstanceRunsOnEveryExit) {
    QTemporaryDir tmp;
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        std::string d = tmp.path().toStdString() + "/" + v;
        QDir().mkpath(QString::fromStdString(d));
        setenv(v, d.c_str(), 1);
    }
    struct Case {
        const char* mode;
        std::string first; // the calls the framework makes first
    };
    // A failed start still ends through ExitInstance; a good one runs the loop with idle passes first.
    const Case cases[] = {{"fail", "init\nexit\n"}, {"run", "init\nidle 0\nidle 1\n"}};
    for (const Case& c : cases) {
        std::string dir = tmp.path().toStdString() + "/" + c.mode;
        QDir().mkpath(QString::fromStdString(dir));
        pid_t pid = 0;
        ASSERT_TRUE(StartProcess(LIFECYCLE_PROGRAM_PATH, {c.mode, dir}, FALSE, &pid));
        int status = -1;
        ASSERT_TRUE(WaitForProcess(pid, 60000, &status));
        // Both modes are expected to end with 3, so the value from ExitInstance also comes through
        // when the start has failed.
        EXPECT_EQ(status, 3) << c.mode << ": AfxWinMain returns what ExitInstance returned";
        std::string calls = ReadFile(dir + "/calls");
        EXPECT_EQ(calls.substr(0, c.first.size()), c.first) << c.mode;
        // "exit\n" has five characters; with a shorter text the subtraction below would wrap round
        // and substr would throw.
        ASSERT_GE(calls.size(), 5u);
        EXPECT_EQ(calls.substr(calls.size() - 5), "exit\n") << c.mode;
    }
}

} // namespace
