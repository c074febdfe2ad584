// The exchange helpers of the forms: fixed-size texts, day numbers, check-box-gated values and bit sets.
#include <cstring>

#include "afxres.h"
#include "formdata_dates.h"
#include "msgbox.h"
#include "resource.h"
#include "utf8_text.h"

namespace {
// The text of a buffer of nCapacity bytes: up to its zero or its last byte, without a character or a CR LF cut at
// its end.
CString TextOfBuffer(const char* pszBuffer, int nCapacity) {
    size_t n = strnlen(pszBuffer, size_t(nCapacity - 1));
    if (n == size_t(nCapacity - 1)) {
        // A buffer without its zero: drop a character that does not end inside it.
        n = Utf8CutLength(std::string_view(pszBuffer, size_t(nCapacity)), n);
        // Nor a line break cut between its CR and its LF.
        if (n > 0 && n == size_t(nCapacity - 1) && pszBuffer[n - 1] == '\r' && pszBuffer[n] == '\n')
            --n;
    }
    return CString(pszBuffer, int(n));
}

// The date exchange of DDX_DateStuff; on a save that passed, *pDay (when given) gets the day of the date typed.
void ExchangeDate(CDataExchange* pDX, int nIDC, int32_t& tValue, DWORD* pDay) {
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    CWnd* pEdit = CWnd::FromHandle(hWndCtrl);
    if (!pEdit)
        return;
    if (!pDX->m_bSaveAndValidate) {
        pEdit->SetWindowText(RenderDate(tValue));
        return;
    }
    CString strText;
    pEdit->GetWindowText(strText);
    struct tm date {};
    tValue = ParseDateParts(strText, &date);
    if (tValue == 0) {
        AfxMessageBox(AfxLoadFrameworkString(AFX_IDP_PARSE_DATETIME), MB_OK, AFX_IDP_PARSE_DATETIME);
        pDX->Fail();
    }
    if (pDay)
        *pDay = tValue == -1 ? 0 : DayNumberOf(date);
}
} // namespace

void DDXV_String(CDataExchange* pDX, int nIDC, char* pszBuffer, int nCapacity) {
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    CWnd* pEdit = CWnd::FromHandle(hWndCtrl);
    if (!pEdit || nCapacity < 1)
        return;
    if (!pDX->m_bSaveAndValidate) {
        pEdit->SetWindowText(TextOfBuffer(pszBuffer, nCapacity));
        pEdit->SendMessage(EM_LIMITTEXT, WPARAM(nCapacity - 1));
        return;
    }
    CString strText;
    pEdit->GetWindowText(strText);
    if (strText.GetLength() > nCapacity - 1) {
        CString strMost, strPrompt;
        strMost.Format("%d", nCapacity - 1);
        AfxFormatString1(strPrompt, AFX_IDP_PARSE_STRING_SIZE, strMost);
        AfxMessageBox(strPrompt, MB_ICONEXCLAMATION, AFX_IDP_PARSE_STRING_SIZE);
        pDX->Fail();
    }
    std::memset(pszBuffer, 0, size_t(nCapacity));
    std::memcpy(pszBuffer, static_cast<const char*>(strText), size_t(strText.GetLength()));
}

void DDX_DateStuff(CDataExchange* pDX, int nIDC, int32_t& tValue) {
    ExchangeDate(pDX, nIDC, tValue, nullptr);
}

void DDXV_Date(CDataExchange* pDX, int nIDC, DWORD& dwDay) {
    // A day whose time value does not fit 32 bits shows as the latest date, like any day past it.
    const int64_t tDay = int64_t(dwDay) * SECONDS_PER_DAY;
    int32_t tValue = tDay > INT32_MAX ? INT32_MAX : int32_t(tDay);
    DWORD dwTyped = 0;
    ExchangeDate(pDX, nIDC, tValue, &dwTyped);
    if (!pDX->m_bSaveAndValidate)
        return;
    // The day of the date typed, not of its local midnight in UTC, which east of UTC is the day before.
    if (dwTyped >= DATE_DAY_LIMIT) {
        AfxMessageBox(IDS_DATE_TOO_LATE, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    dwDay = dwTyped;
}

void DDXV_CheckDate(CDataExchange* pDX, int nIDCCheck, int nIDCEdit, DWORD& dwDay) {
    int nChecked = dwDay != 0 ? BST_CHECKED : BST_UNCHECKED;
    DDX_Check(pDX, nIDCCheck, nChecked);
    if (pDX->m_bSaveAndValidate && nChecked != BST_CHECKED) {
        dwDay = 0;
        return;
    }
    if (nChecked == BST_CHECKED)
        DDXV_Date(pDX, nIDCEdit, dwDay);
    else
        pDX->m_pDlgWnd->SetDlgItemText(nIDCEdit, "");
}

void DDXV_CheckUInt(CDataExchange* pDX, int nIDCCheck, int nIDCEdit, UINT& nValue, UINT nMin, UINT nMax) {
    int nChecked = nValue != 0 ? BST_CHECKED : BST_UNCHECKED;
    DDX_Check(pDX, nIDCCheck, nChecked);
    if (pDX->m_bSaveAndValidate && nChecked != BST_CHECKED) {
        nValue = 0;
        return;
    }
    if (nChecked == BST_CHECKED) {
        DDX_Text(pDX, nIDCEdit, nValue);
        DDV_MinMaxUInt(pDX, nValue, nMin, nMax);
    } else {
        pDX->m_pDlgWnd->SetDlgItemText(nIDCEdit, "");
    }
}

void DDX_Bitmask(CDataExchange* pDX, int nIDCFirst, DWORD dwMask, DWORD& dwValue) {
    CWnd* pDlg = pDX->m_pDlgWnd;
    if (pDX->m_bSaveAndValidate)
        dwValue = 0;
    for (int i = 0; i < 32; ++i) {
        const DWORD dwBit = DWORD(1) << i;
        if ((dwMask & dwBit) == 0)
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (pDlg->IsDlgButtonChecked(nIDCFirst + i) == BST_CHECKED)
                dwValue |= dwBit;
        } else {
            pDlg->CheckDlgButton(nIDCFirst + i, (dwValue & dwBit) ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}
