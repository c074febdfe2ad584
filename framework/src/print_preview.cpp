/*
 * Shows an HTML document as a print preview, through an installed hook if there is one and
 * otherwise through a function looked up in a separately loaded module. The entry point is kept
 * after the first success, so later previews skip the lookup. When loading fails, the reason comes
 * back as text and is shown in a message box instead.
 */
#include "printpreview.h"

#include <dlfcn.h>

#include <QWidget>
#include <filesystem>
#include <string>

#include "afx_bridge.h"
#include "afxres.h"
#include "cdialog.h"
#include "cwnd.h"
#include "module.h"
#include "msgbox.h"

namespace {
PrintPreviewHook s_hook;

// The preview is a module beside the program (framework/print), loaded on the first preview: the print
// support library it brings is large and the program should not pay for it at every start.
constexpr const char* kPreviewModule = "libtolvane-print.so";
constexpr const char* kPreviewEntry = "AfxShowPrintPreview";
using ShowPreview = void (*)(QWidget* pParent, const char* pszWindowTitle, const char* pszDocName, const char* pszHtml);

// Only a success is remembered: after a failure, error says why and the next call tries again.
ShowPreview LoadPreview(std::string& error) {
    static ShowPreview s_show = nullptr;
    if (s_show)
        return s_show;
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string path = (std::filesystem::path(self).parent_path() / kPreviewModule).string();
    // RTLD_NOW resolves the module's functions here, so an unresolved one is reported as a load
    // error rather than ending the program during a preview.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        error = why ? why : path;
        return nullptr;
    }
    s_show = reinterpret_cast<ShowPreview>(dlsym(module, kPreviewEntry));
    if (!s_show) {
        error = path + ": " + kPreviewEntry + " is missing";
        dlclose(module);
    }
    return s_show;
}
} // namespace

// Handing back the previous hook lets a caller restore it afterwards.
PrintPreviewHook AfxSetPrintPreviewHook(PrintPreviewHook hook) {
    PrintPreviewHook previous = std::move(s_hook);
    s_hook = std::move(hook);
    return previous;
}

void AfxPrintPreviewHtml(CWnd* pParent, const char* pszTitle, const char* pszHtml) {
    if (s_hook) {
        s_hook(pszTitle ? pszTitle : "", pszHtml ? pszHtml : "");
        return;
    }
    std::string error;
    ShowPreview show = LoadPreview(error);
    if (!show) {
        CString text;
        AfxFormatString1(text, AFX_IDP_PRINT_PREVIEW_MISSING, error.c_str());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    QWidget* parent = pParent && pParent->GetWidget() ? pParent->GetWidget()->window() : nullptr;
    const std::string title = pszTitle ? pszTitle : "";
    // The converted window title is a temporary that lives only until show returns.
    show(parent, AfxPlainWindowTitle(AfxQ(title.c_str())).toUtf8().constData(), title.c_str(), pszHtml ? pszHtml : "");
}
