// The base of every view of a control file: a form laid out from a dialog template, with help contexts
// derived from the template, the close protocol of its child frame, scrolling of the focused control into
// view, the edit commands on the focused edit control, and the three questions the rest of the program
// asks any view without knowing its class.
#pragma once

#include "cview.h"

class CBaseFormView : public CFormView {
    DECLARE_DYNAMIC(CBaseFormView)
protected:
    explicit CBaseFormView(UINT nIDTemplate);

public:
    // The dialog template the derived class was made from: the basis of every help context of the form.
    UINT m_nTemplateID;

    // May the view close now? The base always agrees.
    virtual BOOL SaveForClose();
    // Scrolls the form so that the control, a child of the form, is visible.
    virtual void ShowFocusCtrl(HWND hWndCtrl);
    // The identifier of the active entry of a kind (licence, infobase, user); 0 for none.
    virtual unsigned long GetActiveID(int nKind);

    // Bit 31, the template's low 15 bits in bits 16 to 30, the control's low 16 bits below.
    DWORD MakeHelpContext(UINT nControlID) const;

protected:
    // The focus window when it is an edit control (class "Edit", any case), else null.
    HWND GetActiveEditCtrl();

    LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    void OnCmdClose();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditUndo();
    void OnUpdateEditCommands(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};
