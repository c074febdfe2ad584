/*
 * Fills a list box with the document's step names and passes the chosen row to UndoSteps; the list
 * is rebuilt from the document after each attempt, so no step state is kept here.
 */
#include "changesdialog.h"

#include "lcfdoc.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CChangesDialog, CDialog)
ON_BN_CLICKED(IDC_CHANGES_UNDO_TO, &CChangesDialog::OnUndoToHere)
ON_LBN_SELCHANGE(IDC_CHANGES_LIST, &CChangesDialog::OnSelChange)
END_MESSAGE_MAP()

CChangesDialog::CChangesDialog(CWnd* pParent, CLCFDoc* pDoc) : CDialog(IDD_CHANGES, pParent), m_pDoc(pDoc) {}

CChangesDialog::~CChangesDialog() = default;

BOOL CChangesDialog::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches m_list; FillList needs it attached.
    CDialog::OnInitDialog();
    FillList();
    return TRUE;
}

void CChangesDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHANGES_LIST, m_list);
}

void CChangesDialog::FillList() {
    m_list.ResetContent();
    const std::vector<CString>& names = m_pDoc->GetStepNames();
    for (size_t i = 0; i < names.size(); ++i) {
        // Done steps come first: with 5 names and 3 done, rows 0 to 2 show plain names, rows 3 and
        // 4 the undone text.
        if (int(i) < m_pDoc->GetStepsDone()) {
            m_list.AddString(names[i]);
        } else {
            CString strUndone;
            AfxFormatString1(strUndone, IDS_CHANGES_UNDONE, names[i]);
            m_list.AddString(strUndone);
        }
    }
    // With no step done this passes -1, which clears the selection.
    m_list.SetCurSel(m_pDoc->GetStepsDone() - 1);
    // SetCurSel sends no LBN_SELCHANGE, so the button is updated by hand.
    OnSelChange();
}

void CChangesDialog::OnSelChange() {
    // Only a step that is done can be undone to.
    const int nSel = m_list.GetCurSel();
    if (CWnd* pButton = GetDlgItem(IDC_CHANGES_UNDO_TO))
        pButton->EnableWindow(nSel != LB_ERR && nSel < m_pDoc->GetStepsDone());
}

void CChangesDialog::OnUndoToHere() {
    // Row and step indexes are the same, so the row needs no conversion.
    const int nSel = m_list.GetCurSel();
    if (nSel == LB_ERR || nSel >= m_pDoc->GetStepsDone())
        return;
    // A refused undo has shown its error; the list shows what is held either way.
    m_pDoc->UndoSteps(nSel);
    FillList();
}
