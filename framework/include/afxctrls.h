// The standard controls the program drives: edit, button and check box, combo box.
#pragma once

#include <vector>

#include "cstring.h"
#include "cwnd.h"

#define CB_ERR (-1)
#define LB_ERR (-1)

// An edit: one line or several, with a length limit in bytes (never cutting inside a character),
// read-only and masked forms. EN_CHANGE goes to the parent on every change, the program's own included.
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
};

// Offers the texts as completions of a one-line edit while the user types: those that begin with what is
// typed, in any case, in a list under the edit. An empty list takes the completions away.
void AfxSetEditCompletions(CWnd* pEdit, const std::vector<CString>& completions);

// Names a control for screen readers by what is shown beside it, where that is more than the one static text
// before it (which names it by itself).
void AfxSetAccessibleName(CWnd* pWnd, const CString& strName);

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(const char* lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
};

// A combo box whose entries may carry 32-bit item data. CBN_SELCHANGE goes to the parent when the user
// chooses an entry (not when the program selects one).
// A list box of a dialog template ("ListBox"): one column of texts, one selected.
class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    int AddString(const char* lpszString);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    void ResetContent();
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int AddString(const char* lpszString);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    int GetLBText(int nIndex, CString& rString) const;

private:
    int InsertString(int nIndex, const char* lpszString);
};
