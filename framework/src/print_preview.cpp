#include "printpreview.h"

#include <dlfcn.h>

#include <QPointer>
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
// The texts are UTF-8: the window's title, the document's name, the name of the page number field, the document.
using ShowPreview = void (*)(QWidget* pParent, const char* pszWindowTitle, const char* pszDocName,
                             const char* pszPageName, const char* pszHtml);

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
    // Qt's preview leaves its page number field without a name: a screen reader would read only the number.
    const CString page = AfxLoadFrameworkString(AFX_IDS_PREVIEW_PAGE);
    // The focus goes back to the control that had it in the window below (the tree), not to what Qt picks as
    // that window becomes active again.
    QPointer<QWidget> focus = parent ? parent->focusWidget() : nullptr;
    show(parent, AfxPlainWindowTitle(AfxQ(title.c_str())).toUtf8().constData(), title.c_str(), page.GetString(),
         pszHtml ? pszHtml : "");
    if (focus && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}
