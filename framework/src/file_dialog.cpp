// The system's file dialog on QFileDialog, with the file buffer filled the way the system fills it.
#include "afxres.h"
#include "cframewnd.h"
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QTreeView>
#include <algorithm>
#include <cstring>

#include "afx_bridge.h"
#include "afxhelp_key.h"
#include "cdialog.h"
#include "cwinapp.h"
#include "utf8_text.h"

// Runs a file dialog and leaves its answer in the character buffer that m_ofn.lpstrFile points to.
// The constructor fills m_ofn, DoModal turns those fields into QFileDialog settings, and
// SetSelectedFiles writes the chosen paths back and ends the dialog. GetStartPosition and
// GetNextPathName then walk that buffer, so they rely on the exact NUL layout SetSelectedFiles
// produces.
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// Qt's dialog gives its list's columns fixed widths that cut sizes and dates ("146…tes") and its list of
// places a narrow one: here the name takes the room left, every other column the width of its texts, and
// the dialog opens wide enough for them.
void FitColumnsToTheirTexts(QFileDialog& dlg) {
    if (auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    const QFontMetrics metrics(dlg.font());
    if (auto* places = dlg.findChild<QListView*>(QStringLiteral("sidebar")))
        places->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('x')) * 18);
    QSize size =
        dlg.sizeHint().expandedTo(QSize(metrics.horizontalAdvance(QLatin1Char('x')) * 110, metrics.height() * 28));
    // Never larger than the screen it opens on leaves room for: the whole dialog stays on it.
    if (QScreen* screen = dlg.parentWidget() ? dlg.parentWidget()->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dlg.resize(size);
}

} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName, DWORD dwFlags,
                         const char* lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog) {
    std::memset(&m_ofn, 0, sizeof m_ofn);
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrDefExt = lpszDefExt;
    m_ofn.nFilterIndex = 1;
    m_pParentWnd = pParentWnd;
    if (lpszFileName) // cut at a character boundary when it does not fit
        std::memcpy(m_szFileName, lpszFileName, Utf8CutLength(lpszFileName, sizeof m_szFileName - 1));
    if (lpszFilter) {
        // "|" separates the pairs in the program's form; the dialog wants NUL-separated strings.
        m_strFilter = lpszFilter;
        char* buf = m_strFilter.GetBuffer(m_strFilter.GetLength() + 1);
        for (char* p = buf; *p; ++p)
            if (*p == '|')
                *p = '\0';
        m_ofn.lpstrFilter = buf;
    }
    m_nIDHelp = AFX_IDD_FILEOPEN;
}

CFileDialog::~CFileDialog() = default;

// Walks the NUL-separated pairs until an empty string and turns each into Qt's form: "Text" with
// "*.txt;*.log" gives "Text (*.txt *.log)". A description without a pattern ends the walk and is
// dropped.
std::vector<std::string> CFileDialog::GetNameFilters() const {
    std::vector<std::string> out;
    const char* p = m_ofn.lpstrFilter;
    while (p && *p) {
        std::string desc = p;
        p += desc.size() + 1;
        if (!*p)
            break;
        std::string pattern = p;
        p += pattern.size() + 1;
        for (char& c : pattern)
            if (c == ';')
                c = ' ';
        // A description that already names its patterns keeps its own form.
        std::string suffix = "(" + pattern + ")";
        // The pattern must stand in brackets at the very end: "Text (*.txt)" with "*.txt" stays as
        // it is, while "Text" gets " (*.txt)" appended.
        bool named =
            desc.size() >= suffix.size() && desc.compare(desc.size() - suffix.size(), suffix.size(), suffix) == 0;
        out.push_back(named ? desc : desc + " " + suffix);
    }
    return out;
}

// Clearing the buffer first means that both cancel paths below leave it empty, so GetStartPosition
// returns null afterwards. A single path is stored whole and may gain the default extension;
// "/d/a" with "txt" becomes "/d/a.txt".
void CFileDialog::SetSelectedFiles(const std::vector<std::string>& paths) {
    std::memset(m_ofn.lpstrFile, 0, m_ofn.nMaxFile);
    if (paths.empty()) {
        EndDialog(IDCANCEL);
        return;
    }
    std::string buffer;
    if (paths.size() == 1 || !(m_ofn.Flags & OFN_ALLOWMULTISELECT)) {
        std::string p = paths.front();
        if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt && QFileInfo(AfxQ(p.c_str())).suffix().isEmpty())
            p += std::string(".") + m_ofn.lpstrDefExt;
        buffer = p;
        buffer.push_back('\0');
    } else {
        // Several files: the directory, then each name, each ending with NUL, and a final NUL.
        std::string dir = AfxC(QFileInfo(AfxQ(paths.front().c_str())).absolutePath()).str();
        // "/d/a.txt" and "/d/b.txt" are stored as /d, a.txt, b.txt. The directory comes from the
        // first path alone, so the paths must share one directory.
        buffer = dir;
        buffer.push_back('\0');
        for (const std::string& p : paths) {
            buffer += AfxC(QFileInfo(AfxQ(p.c_str())).fileName()).str();
            buffer.push_back('\0');
        }
    }
    // This second NUL marks the end of the list; GetNextPathName looks for it to tell one path
    // from several.
    buffer.push_back('\0');
    // Names that do not fit the buffer end the dialog as if it had been cancelled.
    if (buffer.size() > m_ofn.nMaxFile) {
        EndDialog(IDCANCEL);
        return;
    }
    std::memcpy(m_ofn.lpstrFile, buffer.data(), buffer.size());
    EndDialog(IDOK);
}

INT_PTR CFileDialog::DoModal() {
    m_bEnded = FALSE;
    m_nModalResult = IDCANCEL;
    if (AfxSessionEndsUnattended())
        return IDCANCEL;
    ModalDialogHook hook = AfxSetModalDialogHook(nullptr);
    AfxSetModalDialogHook(hook);
    if (hook) {
        hook(*this);
        return m_bEnded ? m_nModalResult : IDCANCEL;
    }
    CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : AfxGetMainWnd();
    QFileDialog dlg(owner ? owner->GetWidget() : nullptr);
    // Qt's own dialog, also where the desktop offers one of its own: a dialog of another toolkit or process
    // never sees F1, so the help of this dialog would be lost, and the default extension is not applied
    // the same way everywhere.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    FitColumnsToTheirTexts(dlg);
    if (m_ofn.lpstrTitle)
        dlg.setWindowTitle(AfxPlainWindowTitle(AfxQ(m_ofn.lpstrTitle)));
    QStringList filters;
    for (const std::string& f : GetNameFilters())
        filters << AfxQ(f.c_str());
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        if (m_ofn.nFilterIndex >= 1 && int(m_ofn.nFilterIndex) <= filters.size())
            dlg.selectNameFilter(filters[int(m_ofn.nFilterIndex) - 1]);
    }
    if (m_ofn.lpstrDefExt)
        dlg.setDefaultSuffix(AfxQ(m_ofn.lpstrDefExt));
    if (m_bOpenFileDialog) {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode((m_ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        if (!(m_ofn.Flags & OFN_OVERWRITEPROMPT))
            dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    if (m_ofn.lpstrInitialDir)
        dlg.setDirectory(AfxQ(m_ofn.lpstrInitialDir));
    if (m_szFileName[0])
        dlg.selectFile(AfxQ(m_szFileName));
    // F1 asks for the dialog's help.
    AfxHelpKeyFilter help(&dlg, m_nIDHelp ? HID_BASE_RESOURCE + m_nIDHelp : 0);
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    std::vector<std::string> paths;
    for (const QString& f : dlg.selectedFiles())
        paths.push_back(AfxC(f).str());
    SetSelectedFiles(paths);
    return m_nModalResult;
}

POSITION CFileDialog::GetStartPosition() const {
    return m_ofn.lpstrFile && m_ofn.lpstrFile[0] ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

// Positions are pointers into the buffer. For /d, a, b the first call skips the directory and
// returns "/d/a" with pos at b; the second returns "/d/b" and sets pos to null. Changing the
// buffer during the walk invalidates pos.
CString CFileDialog::GetNextPathName(POSITION& pos) const {
    const char* base = m_ofn.lpstrFile;
    const char* p = reinterpret_cast<const char*>(pos);
    if (!p || !base) {
        pos = nullptr;
        return CString();
    }
    size_t firstLen = std::strlen(base);
    // A character right after the first NUL means a directory followed by names; a second NUL
    // there means one complete path.
    bool multi = base[firstLen + 1] != '\0';
    if (!multi) {
        pos = nullptr;
        return CString(base);
    }
    if (p == base)
        p = base + firstLen + 1; // the first name follows the directory
    std::string name = p;
    const char* next = p + name.size() + 1;
    pos = *next ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
    std::string dir = base;
    // The root directory already ends in a slash, so adding another would give "//name".
    return CString(dir == "/" ? dir + name : dir + "/" + name);
}

CString CFileDialog::GetPathName() const {
    POSITION pos = GetStartPosition();
    return pos ? GetNextPathName(pos) : CString();
}
