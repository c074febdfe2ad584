// File > Report: the assignments of the active window's control file in a print preview, in the
// user-interface language, ordered as the user chooses.
#include <cstring>
#include <filesystem>

#include "assignment_report.h"
#include "cdialog.h"
#include "cstring.h"
#include "lcfdoc.h"
#include "mainfrm.h"
#include "msgbox.h"
#include "printpreview.h"
#include "reportdialog.h"
#include "resource.h"
#include "whole_file.h"

namespace {

std::string Loaded(UINT nID) {
    CString str;
    str.LoadString(nID);
    return str.str();
}

report::ReportLabels LoadReportLabels() {
    report::ReportLabels labels;
    labels.language = Loaded(IDS_REPORT_LANGUAGE);
    labels.title = Loaded(IDS_REPORT_TITLE);
    labels.licence = Loaded(IDS_REPORT_LICENCE);
    labels.user = Loaded(IDS_REPORT_USER);
    labels.infobase = Loaded(IDS_REPORT_INFOBASE);
    // These three labels share the view-by strings, so changing those texts changes the report
    // labels too.
    labels.licences = Loaded(IDS_VIEWBY_LICENSES);
    labels.infobases = Loaded(IDS_VIEWBY_NFOS);
    labels.users = Loaded(IDS_VIEWBY_USERS);
    labels.texts = {Loaded(IDS_REPORT_TEXT1), Loaded(IDS_REPORT_TEXT2), Loaded(IDS_REPORT_TEXT3),
                    Loaded(IDS_REPORT_TEXT4)};
    labels.kind = Loaded(IDS_REPORT_KIND);
    labels.member = Loaded(IDS_REPORT_MEMBER);
    labels.identity = Loaded(IDS_REPORT_IDENTITY);
    labels.path = Loaded(IDS_REPORT_PATH);
    labels.none = Loaded(IDS_REPORT_NONE);
    return labels;
}

// The CSV file lcftool report --format csv writes, saved where the user chooses; a failure is told.
void SaveReportCsv(CWnd* pParent, CLCFDoc* pDoc, const report::AssignmentReport& data, report::ReportOrder order) {
    CString strFilter, strTitle;
    strFilter.LoadString(IDS_CSV_FILTER);
    strTitle.LoadString(IDS_CSV_SAVE_TITLE);
    // Beside the control file, named after it.
    const std::filesystem::path file(pDoc->GetPathName().str());
    // For /data/office.lcf the proposed name is office.csv and the folder /data. Only the last
    // extension is replaced: a.b.lcf gives a.b.csv.
    const std::string name = file.stem().string() + ".csv", folder = file.parent_path().string();
    CFileDialog dlg(FALSE, "csv", name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, strFilter, pParent);
    dlg.m_ofn.lpstrTitle = strTitle;
    // m_ofn stores bare pointers, so strTitle and folder must stay alive and unchanged until
    // DoModal returns.
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    dlg.m_nIDHelp = IDD_REPORT;
    if (dlg.DoModal() != IDOK)
        return;
    const std::string path = dlg.GetPathName().str();
    // Built only once a path is chosen; cancelling the dialog does no work and touches no file.
    const std::string csv = report::ReportCsv(data, order);
    // Written whole: a file that was there stays as it was when the new one cannot be written.
    const int error = wholefile::Replace(path, csv, 0666);
    if (error == 0)
        return;
    // Copied at once, since a later strerror call may overwrite the text it returned.
    const std::string why = std::strerror(error);
    CString strText;
    AfxFormatString2(strText, IDS_CSV_SAVE_FAILED, path.c_str(), why.c_str());
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION, IDS_CSV_SAVE_FAILED);
}

} // namespace

// Null when no child window is open or the active one's document is not a control file. The
// callers treat both cases alike.
CLCFDoc* CMainFrame::ActiveControlFile() const {
    CMDIChildWnd* pChild = MDIGetActive();
    return pChild ? DYNAMIC_DOWNCAST(CLCFDoc, pChild->GetActiveDocument()) : nullptr;
}

// Runs in a fixed order: the user chooses, the assignments are read, then they go either to a CSV
// file or to the preview. Both outputs come from the same data and order, so they cover the same
// assignments.
void CMainFrame::OnFileReport() {
    CLCFDoc* pDoc = ActiveControlFile();
    if (!pDoc)
        return;
    CReportDialog dlg(this);
    const INT_PTR nChoice = dlg.DoModal();
    // Two buttons lead on: IDOK to the preview and IDC_REPORT_SAVECSV to the file. Any other
    // result ends the command before the control file is read.
    if (nChoice != IDOK && nChoice != IDC_REPORT_SAVECSV)
        return;
    report::AssignmentReport data;
    std::string error;
    if (report::ReadAssignmentReport(pDoc->m_hLCF, pDoc->GetPathName().str(), data, error) != 0) {
        CLCFDoc::DisplayLastError();
        return;
    }
    // A choice other than infobase or user, whatever its value, falls back to the order by
    // licence.
    const report::ReportOrder order = dlg.m_nOrder == LCFITEM_NFO    ? report::ReportOrder::ByInfobase
                                      : dlg.m_nOrder == LCFITEM_USER ? report::ReportOrder::ByUser
                                                                     : report::ReportOrder::ByLicence;
    // Branches off before the labels are loaded: ReportCsv takes none, so the language of the user
    // interface does not affect the file.
    if (nChoice == IDC_REPORT_SAVECSV) {
        SaveReportCsv(this, pDoc, data, order);
        return;
    }
    const report::ReportLabels labels = LoadReportLabels();
    std::string title = labels.title;
    // With the title "Report on %1" and a document called office, at is 10 and the two characters
    // there give way to the name: "Report on office". Only the first %1 is replaced, and a text
    // without one is used as it stands. The change is made on a copy, so ReportHtml receives
    // labels.title as loaded.
    if (size_t at = title.find("%1"); at != std::string::npos)
        title.replace(at, 2, pDoc->GetTitle().str());
    AfxPrintPreviewHtml(this, title.c_str(), report::ReportHtml(data, order, labels).c_str());
}

void CMainFrame::OnUpdateFileReport(CCmdUI* pCmdUI) {
    // The same condition OnFileReport tests first, so the command is enabled just when it has a
    // file to report on.
    pCmdUI->Enable(ActiveControlFile() != nullptr);
}
