// The standard edit commands on whatever edit control has the focus.
#include <strings.h>

#include <cstring>

#include "baseformview.h"
#include "resource.h"

namespace {
// Posted, not sent: the edit performs the operation after the command handler has returned.
void PostToEdit(HWND hWndEdit, UINT message) {
    if (hWndEdit)
        ::PostMessageA(hWndEdit, message, 0, 0);
}
} // namespace

HWND CBaseFormView::GetActiveEditCtrl() {
    HWND hWndFocus = ::GetFocus();
    if (!hWndFocus)
        return nullptr;
    // Eight characters read at most seven: longer class names that begin with "Edit" do not match.
    char szClassName[8] = "";
    GetClassNameA(hWndFocus, szClassName, sizeof szClassName);
    szClassName[sizeof szClassName - 1] = '\0';
    if (std::strlen(szClassName) == 4 && strcasecmp(szClassName, "EDIT") == 0)
        return hWndFocus;
    return nullptr;
}

void CBaseFormView::OnEditCopy() {
    PostToEdit(GetActiveEditCtrl(), WM_COPY);
}
void CBaseFormView::OnEditCut() {
    PostToEdit(GetActiveEditCtrl(), WM_CUT);
}
void CBaseFormView::OnEditPaste() {
    PostToEdit(GetActiveEditCtrl(), WM_PASTE);
}
void CBaseFormView::OnEditUndo() {
    // Ctrl+Z undoes the typing of the text field that has the focus; elsewhere, the file's last change.
    if (HWND hWndEdit = GetActiveEditCtrl())
        PostToEdit(hWndEdit, EM_UNDO);
    else
        SendMessage(WM_COMMAND, ID_EDIT_UNDO_STEP);
}

void CBaseFormView::OnUpdateEditCommands(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetActiveEditCtrl() != nullptr);
}
