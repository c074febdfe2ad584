// Dialogs from dialog templates (modal), dialog data exchange with validation, and the
// system's file dialog. Modal dialogs run through a hook when one is set, so that tests answer them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cwnd.h"

struct DialogTemplate;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modal from a template in memory instead of a resource.
    BOOL InitModalIndirect(const DialogTemplate& dt);

    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int nResult);
    BOOL IsEnded() const { return m_bEnded; }
    void GotoDlgCtrl(CWnd* pWndCtrl);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;

protected:
    LRESULT OnCommandHelp(WPARAM, LPARAM);
    // Moves the focus to the next control in tab order.
    void NextDlgCtrl() const;
    // Makes the window and its controls and runs WM_CREATE and WM_INITDIALOG.
    BOOL CreateDialogWindow(const DialogTemplate& dt, CWnd* pParentWnd);
    BOOL LoadDialogTemplate(UINT nID, DialogTemplate& dt) const;

    CWnd* m_pParentWnd = nullptr;
    int m_nModalResult = -1;
    BOOL m_bEnded = FALSE;
    const DialogTemplate* m_pIndirect = nullptr;
    std::unique_ptr<DialogTemplate> m_indirectCopy;
    bool m_bInModalLoop = false;

    DECLARE_MESSAGE_MAP()
};

// A modal dialog's hook: called with the dialog after OnInitDialog, instead of a person. It acts on the
// dialog (types into its controls, sends IDOK, ...); a dialog the hook leaves open ends as cancelled.
using ModalDialogHook = std::function<void(CDialog&)>;
ModalDialogHook AfxSetModalDialogHook(ModalDialogHook hook);

// Where the forms and dialogs of tests can come from instead of the resource library.
using DialogTemplateProvider = std::function<bool(UINT nIDTemplate, DialogTemplate& out)>;
DialogTemplateProvider AfxSetDialogTemplateProvider(DialogTemplateProvider provider);
BOOL AfxLoadDialogTemplate(UINT nIDTemplate, DialogTemplate& out);

// ---- Data exchange -----------------------------------------------------------------------------------

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus on the control last prepared (selecting an edit's text) and ends the exchange.
    [[noreturn]] void Fail();

    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// Thrown by CDataExchange::Fail and caught by UpdateData: the framework's own way to end an exchange.
struct CUserException {};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);

// Loads a string and puts the text in for %1 (and %2).
void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2);
// A framework string: from the resource library when it has it, else the framework's English text.
CString AfxLoadFrameworkString(UINT nID);

// ---- File dialog -------------------------------------------------------------------------------------

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXPLORER 0x00080000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000

struct OPENFILENAME {
    const char* lpstrFilter; // pairs of description and pattern, each NUL-terminated, ending with NUL
    char* lpstrCustomFilter;
    DWORD nFilterIndex; // 1-based
    char* lpstrFile;    // the chosen names (multi-select: directory, NUL, names, NUL NUL)
    DWORD nMaxFile;
    const char* lpstrInitialDir;
    const char* lpstrTitle;
    DWORD Flags;
    const char* lpstrDefExt;
};

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr, const char* lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);
    ~CFileDialog() override;

    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;

    INT_PTR DoModal() override;
    CString GetPathName() const;
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    // What the person chose, as full paths: fills the file buffer the way the system does and ends the
    // dialog with IDOK, or with IDCANCEL when the names do not fit the buffer. Tests call it from the hook.
    void SetSelectedFiles(const std::vector<std::string>& paths);
    // The filter as Qt's name filters ("Description (*.a *.b)"), in order.
    std::vector<std::string> GetNameFilters() const;

private:
    char m_szFileName[MAX_PATH] = {};
    CString m_strFilter; // '|' form, kept for m_ofn.lpstrFilter
};
