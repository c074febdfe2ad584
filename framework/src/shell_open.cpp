// The command line's shell switches, open requests handed between instances over DDE, and the
// registration of file types with the desktop (freedesktop MIME type and desktop entry).
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <strings.h>
#include <unistd.h>

#include "afx_bridge.h"
#include "cdoctemplate.h"
#include "cframewnd.h"
#include "cwinapp.h"
#include "dde.h"
#include "dde_server.h"
#include "module.h"
#include "process.h"
#include "resource_templates.h"
#include "whole_file.h"
#include "xdgdirs.h"

namespace {

const char kTopic[] = "System";
const DWORD kHandOverTimeoutMs = 5000;

bool IsSwitch(const char* arg, const char* name) {
    return strcasecmp(arg, name) == 0;
}

// A path of the command line as an absolute path, so that another instance can open it.
std::string Absolute(const std::string& p) {
    if (p.empty() || p[0] == '/')
        return p;
    char buf[MAX_PATH];
    return getcwd(buf, sizeof buf) ? std::string(buf) + "/" + p : p;
}

std::string OpenCommand(const std::string& path) {
    return "[open(\"" + path + "\")]";
}

// The path inside [open("...")]; false for any other command.
bool ParseOpenCommand(const std::string& cmd, std::string& path) {
    const std::string head = "[open(\"", tail = "\")]";
    if (cmd.size() < head.size() + tail.size() || strncasecmp(cmd.c_str(), head.c_str(), head.size()) != 0)
        return false;
    if (cmd.compare(cmd.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    path = cmd.substr(head.size(), cmd.size() - head.size() - tail.size());
    return !path.empty();
}

// The service of open requests while this instance serves them.
std::unique_ptr<DdeServer>& ShellServer() {
    static std::unique_ptr<DdeServer> s_server;
    return s_server;
}

// Open requests wait here and are handled one after another: a request that arrives while one is being
// opened (its message box waiting for the user) takes its turn after it.
constexpr size_t kPendingOpensMax = 16;
std::deque<std::string>& PendingOpens() {
    static std::deque<std::string> s_pending;
    return s_pending;
}
bool s_bOpening = false;

void OpenPendingFiles() {
    if (s_bOpening)
        return; // the loop below is running further up the stack and takes the new request in its turn
    if (AfxIsInputDiscarded()) {
        // A wait (a tree's build) is under way further up: the files open after it.
        QTimer::singleShot(100, &OpenPendingFiles);
        return;
    }
    s_bOpening = true;
    while (!PendingOpens().empty()) {
        const std::string path = PendingOpens().front();
        PendingOpens().pop_front();
        CWinApp* a = AfxGetApp();
        if (!a)
            break;
        a->OpenDocumentFile(path.c_str());
        if (a->m_pMainWnd) {
            a->m_pMainWnd->ShowWindow(a->m_pMainWnd->IsIconic() ? SW_RESTORE : SW_SHOW);
            a->m_pMainWnd->BringWindowToTop();
        }
    }
    s_bOpening = false;
}

// An open request of the shell: [open("path")] names a file to open after the answer has gone back.
UINT ExecuteOpen(std::string_view data) {
    // A path longer than the system's limit names no file: such a request is refused before it is read.
    if (data.size() > PATH_MAX + 16)
        return DDE_FNOTPROCESSED;
    std::string cmd(data);
    while (!cmd.empty() && cmd.back() == '\0')
        cmd.pop_back();
    std::string path;
    // A NUL inside the request would cut the path short: such a request names no file.
    if (!AfxGetApp() || !ParseOpenCommand(cmd, path) || path.size() >= PATH_MAX || path.find('\0') != std::string::npos)
        return DDE_FNOTPROCESSED;
    std::deque<std::string>& pending = PendingOpens();
    if (std::find(pending.begin(), pending.end(), path) != pending.end())
        return DDE_FACK; // already waiting for its turn
    if (pending.size() >= kPendingOpensMax)
        return DDE_FBUSY;
    pending.push_back(path);
    // The file opens here, after the answer has gone back: the sender does not wait for the document.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &OpenPendingFiles, Qt::QueuedConnection);
    return DDE_FACK;
}

HDDEDATA ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    return nullptr;
}

// Writes a file only when its content differs; true when it was written.
bool WriteIfChanged(const std::string& path, const std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream old;
        old << in.rdbuf();
        if (old.str() == content)
            return false;
    }
    return wholefile::Replace(path, content, 0666) == 0;
}

std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A value of a desktop entry's Exec key: the program path quoted by the desktop entry rules.
std::string ExecQuote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\')
            out += "\\\\\\\\"; // a backslash is escaped once for the argument and once for the string
        else if (c == '"' || c == '`' || c == '$')
            out += std::string("\\\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// A MIME type name from the template's file type identifier: lower case, only safe characters.
std::string MimeTypeName(const std::string& typeId) {
    std::string n;
    for (char c : typeId) {
        char l = char(tolower(static_cast<unsigned char>(c)));
        n += (isalnum(static_cast<unsigned char>(l)) || l == '.' || l == '-' || l == '+') ? l : '-';
    }
    return "application/x-" + n;
}

struct FileType {
    std::string mime, comment, ext;
    UINT nIDIcon; // the template's icon resource: the pictures of files of this type
};

// The real path of a file; empty when it does not exist.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The real path of the program that an installed desktop entry of this name (in the system's data folders)
// starts; empty when none is installed or its program does not exist.
std::string InstalledEntryProgram(const std::string& entryName) {
    for (const std::string& dir : XdgDataDirs()) {
        std::ifstream entry(dir + "/applications/" + entryName);
        std::string line;
        bool inMainGroup = false;
        while (std::getline(entry, line)) {
            if (!line.empty() && line[0] == '[')
                inMainGroup = line == "[Desktop Entry]";
            if (!inMainGroup || line.rfind("Exec=", 0) != 0)
                continue;
            std::string program =
                line.substr(5, line.find(' ', 5) == std::string::npos ? std::string::npos : line.find(' ', 5) - 5);
            if (program.size() > 1 && program.front() == '"' && program.back() == '"')
                program = program.substr(1, program.size() - 2);
            if (program.find('/') == std::string::npos) {
                // A bare name is looked up on the search path, as the desktop starts it.
                const char* path = getenv("PATH");
                std::stringstream folders(path ? path : "/usr/bin:/bin");
                std::string folder, found;
                while (found.empty() && std::getline(folders, folder, ':'))
                    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
                        found = folder + "/" + program;
                program = found;
            }
            if (!program.empty() && access(program.c_str(), X_OK) == 0)
                return RealPath(program);
            break;
        }
    }
    return {};
}

// Whether the user's desktop entry at path is one that this framework's registration wrote: its Exec line
// starts a program named by its quoted absolute path with the open switch, as RegisterShellFileTypes
// writes it. An entry the user made is never of that form by chance and stays.
bool IsRegisteredEntry(const std::string& path) {
    std::ifstream entry(path);
    std::string line;
    bool inMainGroup = false;
    const std::string tail = "\" /dde %f";
    while (std::getline(entry, line)) {
        if (!line.empty() && line[0] == '[')
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.rfind("Exec=", 0) == 0)
            return line.rfind("Exec=\"/", 0) == 0 && line.size() > tail.size() + 6 &&
                   line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    }
    return false;
}

// The lines of a desktop entry's main group that the registration sets itself.
struct EntryLines {
    std::string exec, mimeTypes;
};

// The installed desktop entry made this program's: its Exec and MimeType lines say what starts here and
// what is registered here; every other line stays as it stands. A missing line is added to the main group.
std::string EntryForThisProgram(const std::string& entry, const EntryLines& own) {
    std::istringstream in(entry);
    std::string out, line;
    bool inMainGroup = false, execDone = false, mimeDone = false;
    auto addMissing = [&]() {
        if (!execDone)
            out += "Exec=" + own.exec + "\n";
        if (!mimeDone)
            out += "MimeType=" + own.mimeTypes + "\n";
        execDone = mimeDone = true;
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            if (inMainGroup)
                addMissing();
            inMainGroup = line == "[Desktop Entry]";
        }
        if (inMainGroup && line.rfind("Exec=", 0) == 0) {
            line = "Exec=" + own.exec;
            execDone = true;
        } else if (inMainGroup && line.rfind("MimeType=", 0) == 0) {
            line = "MimeType=" + own.mimeTypes;
            mimeDone = true;
        }
        out += line + "\n";
    }
    addMissing();
    return out;
}

// The value of a key of the entry's main group; empty when it has none.
std::string EntryValue(const std::string& entry, const std::string& key) {
    std::istringstream in(entry);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[')
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

// The pictures of an icon resource and where they go in the user's hicolor theme under the name the entry
// or the MIME type gives (context "apps" or "mimetypes"), so that they show before the program is installed.
std::vector<std::pair<std::string, std::string>> ThemeIcons(const std::string& data, const std::string& name,
                                                            UINT nIDIcon, const char* context = "apps") {
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<ImageResource> pictures;
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.' ||
        !LoadIconResource(AfxGetResourceHandle(), nIDIcon, pictures))
        return out;
    for (const ImageResource& p : pictures)
        if (p.width > 0 && p.width == p.height)
            out.emplace_back(data + "/icons/hicolor/" + std::to_string(p.width) + "x" + std::to_string(p.height) + "/" +
                                 context + "/" + name + ".png",
                             std::string(reinterpret_cast<const char*>(p.png), p.pngSize));
    return out;
}

// The value of an attribute in the opening tag tag (from '<' to '>'); empty when the tag has none.
std::string TagAttribute(const std::string& tag, const std::string& name) {
    for (size_t at = tag.find(name + "="); at != std::string::npos; at = tag.find(name + "=", at + 1)) {
        const size_t q = at + name.size() + 1;
        if (!isspace(static_cast<unsigned char>(tag[at - 1])) || q >= tag.size() || (tag[q] != '"' && tag[q] != '\''))
            continue;
        const size_t end = tag.find(tag[q], q + 1);
        return end == std::string::npos ? std::string() : tag.substr(q + 1, end - q - 1);
    }
    return {};
}

// One type's definition out of a whole shared-mime-info document (as the package installs it): the
// document as it stands with the elements of every other type left out, and the name of the type's icon
// (its icon element's, or the name the desktop derives from the type). Empty when the document does not
// define the type.
struct MimeDefinition {
    std::string xml, icon;
};
MimeDefinition MimeInfoFor(const std::string& doc, const std::string& type) {
    struct Element {
        size_t begin, end;
        std::string tag;
    };
    std::vector<Element> elements;
    for (size_t at = doc.find("<mime-type"); at != std::string::npos; at = doc.find("<mime-type", at + 1)) {
        const size_t tagEnd = doc.find('>', at);
        if (tagEnd == std::string::npos || !isspace(static_cast<unsigned char>(doc[at + 10])))
            continue;
        size_t close = doc[tagEnd - 1] == '/' ? tagEnd + 1 : doc.find("</mime-type>", tagEnd);
        if (close == std::string::npos)
            break;
        if (doc[tagEnd - 1] != '/')
            close += 12;
        // An element takes its whole lines: the indentation before it and the line break after it.
        size_t begin = at;
        while (begin > 0 && (doc[begin - 1] == ' ' || doc[begin - 1] == '\t'))
            --begin;
        if (begin > 0 && doc[begin - 1] != '\n')
            begin = at;
        if (close < doc.size() && doc[close] == '\n')
            ++close;
        elements.push_back({begin, close, doc.substr(at, tagEnd + 1 - at)});
        at = close - 1;
    }
    for (const Element& e : elements) {
        if (TagAttribute(e.tag, "type") != type)
            continue;
        const std::string body = doc.substr(e.begin, e.end - e.begin);
        std::string icon;
        const size_t iconAt = body.find("<icon");
        if (iconAt != std::string::npos && body.find('>', iconAt) != std::string::npos)
            icon = TagAttribute(body.substr(iconAt, body.find('>', iconAt) + 1 - iconAt), "name");
        if (icon.empty()) {
            icon = type;
            std::replace(icon.begin(), icon.end(), '/', '-');
        }
        return {doc.substr(0, elements.front().begin) + body + doc.substr(elements.back().end), icon};
    }
    return {};
}

// The MIME type file of a file type: the installed definition when the program has one for the type, else
// a definition of its own from the template (its name in the user interface's language, its extension).
MimeDefinition MimeFileFor(const char* pszMimeInfo, const FileType& t) {
    if (pszMimeInfo) {
        MimeDefinition installed = MimeInfoFor(pszMimeInfo, t.mime);
        if (!installed.xml.empty())
            return installed;
    }
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        << "  <mime-type type=\"" << XmlEscape(t.mime) << "\">\n"
        << "    <comment>" << XmlEscape(t.comment) << "</comment>\n"
        << "    <glob pattern=\"*" << XmlEscape(t.ext) << "\"/>\n"
        << "  </mime-type>\n"
        << "</mime-info>\n";
    return {xml.str(), {}};
}

std::vector<FileType> TemplateFileTypes(const CWinApp* app) {
    std::vector<FileType> out;
    for (POSITION pos = app->GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* t = app->GetNextDocTemplate(pos);
        CString ext, id, name;
        if (!t->GetDocString(ext, CDocTemplate::filterExt) || ext.IsEmpty())
            continue;
        if (!t->GetDocString(id, CDocTemplate::regFileTypeId) || id.IsEmpty())
            continue;
        t->GetDocString(name, CDocTemplate::regFileTypeName);
        out.push_back({MimeTypeName(id.str()), name.IsEmpty() ? id.str() : name.str(), ext.str(), t->GetResourceID()});
    }
    return out;
}

} // namespace

// ---- Command line ---------------------------------------------------------------------------------------

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
    if (bFlag) {
        if (IsSwitch(pszParam, "dde"))
            m_nShellCommand = FileDDE;
        else if (IsSwitch(pszParam, "p"))
            m_nShellCommand = FilePrint;
        else if (IsSwitch(pszParam, "pt"))
            m_nShellCommand = FilePrintTo;
        else if (IsSwitch(pszParam, "register") || IsSwitch(pszParam, "regserver"))
            m_nShellCommand = AppRegister;
        else if (IsSwitch(pszParam, "unregister") || IsSwitch(pszParam, "unregserver"))
            m_nShellCommand = AppUnregister;
        else if (IsSwitch(pszParam, "embedding"))
            m_bRunEmbedded = TRUE;
        else if (IsSwitch(pszParam, "automation"))
            m_bRunAutomated = TRUE;
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) {
        m_strPrinterName = pszParam;
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    static const char* const kSlashSwitches[] = {"dde",        "p",           "pt",        "register",  "regserver",
                                                 "unregister", "unregserver", "embedding", "automation"};
    for (size_t i = 0; i < m_argv.size(); ++i) {
        const std::string& a = m_argv[i];
        bool flag = false;
        const char* param = a.c_str();
        if (a.size() > 1 && a[0] == '-') {
            flag = true;
            ++param;
        } else if (a.size() > 1 && a[0] == '/') {
            for (const char* s : kSlashSwitches)
                if (IsSwitch(a.c_str() + 1, s))
                    flag = true;
            if (flag)
                ++param;
        }
        rCmdInfo.ParseParam(param, flag, i + 1 == m_argv.size());
    }
}

CString CWinApp::GetShellServiceName() const {
    return CString(m_pszExeName ? m_pszExeName : "tolvane");
}

void CWinApp::EnableShellOpen() {
    m_bShellOpen = TRUE;
}

BOOL CWinApp::HandOverToRunningInstance(const char* lpszFileName) {
    DWORD inst = 0;
    if (DdeInitializeA(&inst, &ClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
        return FALSE;
    CString service = GetShellServiceName();
    HSZ hszService = DdeCreateStringHandleA(inst, service, CP_WINANSI);
    HSZ hszTopic = DdeCreateStringHandleA(inst, kTopic, CP_WINANSI);
    BOOL handed = FALSE;
    if (HCONV conv = DdeConnect(inst, hszService, hszTopic, nullptr)) {
        std::string cmd = OpenCommand(Absolute(lpszFileName));
        handed = DdeClientTransaction(reinterpret_cast<const BYTE*>(cmd.c_str()), DWORD(cmd.size() + 1), conv, nullptr,
                                      CF_TEXT, XTYP_EXECUTE, kHandOverTimeoutMs, nullptr) != nullptr;
        DdeDisconnect(conv);
    }
    DdeFreeStringHandle(inst, hszService);
    DdeFreeStringHandle(inst, hszTopic);
    DdeUninitialize(inst);
    return handed;
}

BOOL CWinApp::StartShellServer() {
    if (!m_bShellOpen || ShellServer())
        return TRUE;
    ShellServer() = std::make_unique<DdeServer>(kTopic, &ExecuteOpen);
    // Another instance that serves already keeps the requests; this one just opens its own files.
    return ShellServer()->Start(GetShellServiceName().str()) ? TRUE : FALSE;
}

void CWinApp::StopShellServer() {
    ShellServer().reset(); // the service's socket file goes
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    BOOL bResult = TRUE;
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        if (!OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr))
            OnFileNew();
        if (!m_pMainWnd)
            bResult = FALSE;
        break;
    case CCommandLineInfo::FileOpen:
        // A plain start with a file always opens it in this process.
        if (!OpenDocumentFile(rCmdInfo.m_strFileName))
            bResult = FALSE;
        break;
    case CCommandLineInfo::FileDDE:
        // The desktop's open request: a running instance gets the file; without one this process opens it.
        if (!rCmdInfo.m_strFileName.IsEmpty()) {
            if (HandOverToRunningInstance(rCmdInfo.m_strFileName))
                return FALSE;
            if (!OpenDocumentFile(rCmdInfo.m_strFileName))
                bResult = FALSE;
        }
        break;
    case CCommandLineInfo::AppRegister:
        RegisterShellFileTypes(FALSE);
        return FALSE;
    case CCommandLineInfo::AppUnregister:
        UnregisterShellFileTypes();
        return FALSE;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        return FALSE;
    default:
        break;
    }
    if (bResult)
        StartShellServer();
    return bResult;
}

void CWinApp::RegisterShellFileTypes(BOOL) {
    std::vector<FileType> types = TemplateFileTypes(this);
    if (types.empty())
        return;
    std::string exe = m_pszExeName ? m_pszExeName : "tolvane";
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string data = XdgDataHome();
    // An installed program owns the file type: this one, installed or not, writes nothing that would shadow
    // its entry, and takes away what a registration wrote earlier for some executable (a build tree's),
    // so that the desktop opens files with the installed program.
    if (!InstalledEntryProgram(exe + ".desktop").empty()) {
        if (IsRegisteredEntry(data + "/applications/" + exe + ".desktop"))
            UnregisterShellFileTypes();
        return;
    }
    std::string mimeDir = data + "/mime", packages = mimeDir + "/packages", apps = data + "/applications";
    if (!MakeDirectories(packages, 0755) || !MakeDirectories(apps, 0755))
        return;

    bool mimeChanged = false;
    std::string mimeList;
    for (const FileType& t : types) {
        const MimeDefinition def = MimeFileFor(m_pszMimeInfo, t);
        std::string file = packages + "/" + exe + "-" + t.mime.substr(t.mime.find('/') + 1) + ".xml";
        mimeChanged |= WriteIfChanged(file, def.xml);
        for (const auto& [path, png] : ThemeIcons(data, def.icon, t.nIDIcon, "mimetypes"))
            if (MakeDirectories(path.substr(0, path.rfind('/')), 0755))
                WriteIfChanged(path, png);
        mimeList += t.mime + ";";
    }
    const EntryLines own{ExecQuote(self) + " /dde %f", mimeList};
    std::string desktop;
    if (m_pszDesktopEntry) {
        desktop = EntryForThisProgram(m_pszDesktopEntry, own);
        for (const auto& [path, png] : ThemeIcons(data, EntryValue(desktop, "Icon"), m_nIDDesktopIcon))
            if (MakeDirectories(path.substr(0, path.rfind('/')), 0755))
                WriteIfChanged(path, png);
    } else {
        desktop = std::string("[Desktop Entry]\nType=Application\nName=") +
                  (m_pszAppName ? m_pszAppName : exe.c_str()) + "\nExec=" + own.exec + "\nMimeType=" + own.mimeTypes +
                  "\nTerminal=false\n";
    }
    bool desktopChanged = WriteIfChanged(apps + "/" + exe + ".desktop", desktop);
    // The desktop's databases are brought up to date in the background: start-up does not wait.
    if (mimeChanged)
        StartProcess("update-mime-database", {mimeDir}, TRUE, nullptr);
    if (desktopChanged)
        StartProcess("update-desktop-database", {apps}, TRUE, nullptr);
}

void CWinApp::UnregisterShellFileTypes() {
    std::string data = XdgDataHome();
    std::string exe = m_pszExeName ? m_pszExeName : "tolvane";
    bool removed = false;
    for (const FileType& t : TemplateFileTypes(this)) {
        removed |=
            std::remove(
                (data + "/mime/packages/" + exe + "-" + t.mime.substr(t.mime.find('/') + 1) + ".xml").c_str()) == 0;
        for (const auto& icon : ThemeIcons(data, MimeFileFor(m_pszMimeInfo, t).icon, t.nIDIcon, "mimetypes"))
            std::remove(icon.first.c_str());
    }
    const bool entryRemoved = std::remove((data + "/applications/" + exe + ".desktop").c_str()) == 0;
    if (m_pszDesktopEntry)
        for (const auto& icon : ThemeIcons(data, EntryValue(m_pszDesktopEntry, "Icon"), m_nIDDesktopIcon))
            std::remove(icon.first.c_str());
    if (removed)
        StartProcess("update-mime-database", {data + "/mime"}, TRUE, nullptr);
    if (entryRemoved)
        StartProcess("update-desktop-database", {data + "/applications"}, TRUE, nullptr);
}
