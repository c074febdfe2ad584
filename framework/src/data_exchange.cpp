// Dialog data exchange: moving values between controls and members, with validation and Fail.
#include <QComboBox>
#include <cerrno>
#include <cstdlib>

#include "afx_bridge.h"
#include "afxres.h"
#include "cdialog.h"
#include "msgbox.h"
#include "resource_module.h"

namespace {
// One row of the fallback table. Its text points to a string literal, so a row owns nothing and
// needs no cleanup.
struct FrameworkString {
    UINT id;
    const char* text;
};
// The framework's own English texts, used when the resource library does not carry them.
const FrameworkString kFrameworkStrings[] = {
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {AFX_IDS_HELPMODEMESSAGE, "Select an object on which to get Help"},
    {AFX_IDS_UNTITLED, "Untitled"},
    {AFX_IDS_ALLFILTER, "All Files (*.*)"},
    {AFX_IDP_PARSE_INT, "Please enter an integer."},
    {AFX_IDP_PARSE_REAL, "Please enter a number."},
    {AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
    {AFX_IDP_PARSE_REAL_RANGE, "Please enter a number between %1 and %2."},
    {AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %1 characters."},
    {AFX_IDP_PARSE_RADIO_BUTTON, "Please select a button."},
    {AFX_IDP_PARSE_BYTE, "Please enter an integer between 0 and 255."},
    {AFX_IDP_PARSE_UINT, "Please enter a positive integer."},
    {AFX_IDP_PARSE_DATETIME, "Please enter a date and/or time."},
    {AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document."},
    {AFX_IDP_PRINT_PREVIEW_MISSING, "The print preview could not be loaded: %1"},
    {AFX_IDS_PREVIEW_PAGE, "Page"},
    {ID_INDICATOR_EXT, "EXT"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "OVR"},
};

// A null value counts as empty text, so the placeholder vanishes from the message instead of being
// shown to the user.
void ReplaceArg(CString& s, const char* key, const char* value) {
    s.Replace(key, value ? value : "");
}

int ParseFailMessage(UINT nIDPrompt) {
    return AfxMessageBox(AfxLoadFrameworkString(nIDPrompt), MB_ICONEXCLAMATION, nIDPrompt);
}
} // namespace

// The resource library is asked first, so a text it carries wins over the built-in English one. An
// id found in neither place gives an empty string, not an error.
CString AfxLoadFrameworkString(UINT nID) {
    std::string s;
    if (LoadResString(AfxGetResourceHandle(), nID, s))
        return CString(s);
    for (const FrameworkString& f : kFrameworkStrings)
        if (f.id == nID)
            return CString(f.text);
    return CString();
}

void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1) {
    rString = AfxLoadFrameworkString(nIDS);
    ReplaceArg(rString, "%1", lpsz1);
}

// With "1" and "10", the built-in range prompt becomes "Please enter an integer between 1 and 10."
void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2) {
    rString = AfxLoadFrameworkString(nIDS);
    ReplaceArg(rString, "%1", lpsz1);
    ReplaceArg(rString, "%2", lpsz2);
}

// ---- CWnd's exchange entry points --------------------------------------------------------------------------

void CWnd::DoDataExchange(CDataExchange*) {}

// TRUE moves control contents into members, FALSE the other way. Fail ends the exchange by
// throwing CUserException, which becomes FALSE here; other exceptions pass through. Nothing is
// rolled back: members stored before the failure keep their new values.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

// ---- CDataExchange -----------------------------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

namespace {
// The control of the exchange, which a failure from now on returns to.
HWND PrepareCtrl(CDataExchange* pDX, int nIDC) {
    CWnd* p = pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    // Overwritten even when the control is not found, so that a later Fail cannot put the focus on
    // the control of an earlier exchange.
    pDX->m_hWndLastControl = p ? p->m_hWnd : nullptr;
    pDX->m_bEditLastControl = FALSE;
    return pDX->m_hWndLastControl;
}
} // namespace

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND h = PrepareCtrl(this, nIDC);
    // Must follow PrepareCtrl, which clears this flag.
    m_bEditLastControl = TRUE;
    return h;
}

// Never returns: the throw skips the rest of DoDataExchange, so callers need no return after it.
// Focus moves only when saving.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_hWndLastControl) {
        // Back to the control that failed, its text selected, so that the person can correct it.
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw CUserException();
}

// ---- Exchange routines ---------------------------------------------------------------------------------------

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    CWnd* p = CWnd::FromHandle(h);
    // With no window to exchange with, the member keeps its value and the exchange goes on.
    if (!p)
        return;
    if (pDX->m_bSaveAndValidate)
        p->GetWindowText(value);
    else
        p->SetWindowText(value);
}

namespace {
// Shared body for numeric fields. The format must match T, because the value goes through Format's
// variable arguments. The parser reports success and should write the value only then, so that bad
// input leaves the member untouched.
template <class T, class Parse>
void TextNumber(CDataExchange* pDX, int nIDC, T& value, const char* format, UINT nIDPrompt, Parse parse) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    CWnd* p = CWnd::FromHandle(h);
    if (!p)
        return;
    if (!pDX->m_bSaveAndValidate) {
        CString s;
        s.Format(format, value);
        p->SetWindowText(s);
        return;
    }
    CString s;
    p->GetWindowText(s);
    // Blanks around the number are dropped first, since the parser rejects trailing characters: "
    // 42 " is accepted as 42.
    s.TrimLeft();
    s.TrimRight();
    if (!parse(s, value)) {
        // The message has to come before Fail, which throws.
        ParseFailMessage(nIDPrompt);
        pDX->Fail();
    }
}

bool ParseUnsigned(const CString& s, unsigned long long hi, unsigned long long& out) {
    // strtoull accepts a minus sign and negates in unsigned arithmetic, so "-18446744073709551615"
    // would come out as 1.
    if (s.IsEmpty() || s[0] == '-')
        return false;
    // strtoull sets errno on overflow but never clears it; a stale value would reject good input.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s, &end, 10);
    // Rejects overflow, leftover characters as in "12a", and values above the bound: 4294967296
    // fails for a UINT.
    if (errno || *end || v > hi)
        return false;
    out = v;
    return true;
}
} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    TextNumber(pDX, nIDC, value, "%u", AFX_IDP_PARSE_UINT, [](const CString& s, UINT& v) {
        unsigned long long x;
        if (!ParseUnsigned(s, UINT32_MAX, x))
            return false;
        // Lossless, as the bound passed above is UINT32_MAX.
        v = UINT(x);
        return true;
    });
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    // Prepared as a non-edit control, so a later Fail focuses it without trying to select text.
    HWND h = PrepareCtrl(pDX, nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = int(SendMessageA(h, BM_GETCHECK));
    else
        SendMessageA(h, BM_SETCHECK, WPARAM(value));
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // Once attached, the control is left alone, so repeated UpdateData calls do not subclass it
    // again.
    if (rControl.m_hWnd)
        return;
    HWND h = PrepareCtrl(pDX, nIDC);
    if (h)
        rControl.SubclassWindow(h);
}

// Call it right after the DDX_Text of the same field: both the limit and Fail act on the control
// prepared last. A length equal to nChars passes.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars) {
            CString num, prompt;
            num.Format("%d", nChars);
            AfxFormatString1(prompt, AFX_IDP_PARSE_STRING_SIZE, num);
            AfxMessageBox(prompt, MB_ICONEXCLAMATION, AFX_IDP_PARSE_STRING_SIZE);
            pDX->Fail();
        }
    } else if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) {
        // When loading, the edit is told to limit what the user inserts. Text set by the program
        // is not cut by that limit, so the check on saving still matters.
        SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, WPARAM(nChars));
    }
}

// Both bounds are inclusive and checked only when saving: with 1 and 10, 10 passes and 11 fails.
// It too must follow its field's DDX_Text, so that Fail returns to the right control.
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString lo, hi, prompt;
    lo.Format("%u", minVal);
    hi.Format("%u", maxVal);
    AfxFormatString2(prompt, AFX_IDP_PARSE_INT_RANGE, lo, hi);
    AfxMessageBox(prompt, MB_ICONEXCLAMATION, AFX_IDP_PARSE_INT_RANGE);
    pDX->Fail();
}
