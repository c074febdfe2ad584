// CChangesDialog: Edit > Changes, the steps of a control file held until it closes, oldest first, with
// Undo to Here (the chosen step and every later one are undone).
#pragma once

#include "afxctrls.h"
#include "cdialog.h"

class CLCFDoc;

class CChangesDialog : public CDialog {
public:
    CChangesDialog(CWnd* pParent, CLCFDoc* pDoc);
    ~CChangesDialog() override;

protected:
    DECLARE_MESSAGE_MAP()
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnUndoToHere();
    void OnSelChange();

private:
    // The list as the document holds its steps; the last done step selected.
    void FillList();

    CLCFDoc* m_pDoc;
    CListBox m_list;
};
