/*
 * Works the forms with key and mouse events sent to their widgets, and queries a control file
 * through the store's interface. The form helpers look a control up by id on each call, so they
 * need a form that is still open. Each file helper is self-contained: it initialises the store,
 * opens the file, asks one thing, closes and terminates, and leaves no handle behind.
 */
#include "form_steps.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {
int CollectName(long lContext, const char* pszName) {
    reinterpret_cast<std::vector<std::string>*>(lContext)->push_back(pszName);
    return 1;
}
} // namespace

void TypeInForm(CWnd* pForm, int nID, const std::string& text) {
    CWnd* pWnd = pForm->GetDlgItem(nID);
    ASSERT_NE(pWnd, nullptr) << "edit " << nID;
    QWidget* pEdit = pWnd->GetWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(pEdit) || qobject_cast<QPlainTextEdit*>(pEdit)) << "edit " << nID;
    pEdit->setFocus();
    QTest::keyClick(pEdit, Qt::Key_A, Qt::ControlModifier);
    // The Delete key is what empties the edit when the new text is empty, because then no
    // character is typed over the selection.
    QTest::keyClick(pEdit, Qt::Key_Delete);
    // "Two\nlines" gives two entries with one Return between them; an empty text gives one empty
    // entry, which types nothing.
    const QStringList lines = QString::fromStdString(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(pEdit, Qt::Key_Return); // a line break
        QTest::keyClicks(pEdit, lines[i]);
    }
}

void ClickInForm(CWnd* pForm, int nID) {
    CWnd* pWnd = pForm->GetDlgItem(nID);
    ASSERT_NE(pWnd, nullptr) << "button " << nID;
    QTest::mouseClick(pWnd->GetWidget(), Qt::LeftButton);
}

std::string FormText(CWnd* pForm, int nID) {
    CString text;
    pForm->GetDlgItemText(nID, text);
    return text.str();
}

bool FormEnabled(CWnd* pForm, int nID) {
    // A control that does not exist counts as disabled.
    CWnd* pWnd = pForm->GetDlgItem(nID);
    return pWnd && pWnd->IsWindowEnabled();
}

int FocusedID() {
    CWnd* pFocus = CWnd::GetFocus();
    return pFocus ? pFocus->GetDlgCtrlID() : 0;
}

bool ReadLicenceFromFile(const std::string& path, const char* pszLicense, RMLICENSEA* pRecord) {
    EXPECT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0);
    HLCF hLCF = 0;
    EXPECT_EQ(RM_OpenLCFA(path.c_str(), &hLCF), 0) << RM_GetErrorA();
    *pRecord = RMLICENSEA{};
    // The size goes in after the record is cleared and before the read, which receives it with the
    // record.
    pRecord->dwSize = sizeof(RMLICENSEA);
    const int nResult = RM_ReadLicenseA(hLCF, pszLicense, pRecord);
    EXPECT_EQ(nResult, 0) << pszLicense << ": " << (RM_GetErrorA() ? RM_GetErrorA() : "");
    RM_CloseLCF(hLCF);
    RM_Terminate();
    return nResult == 0;
}

std::vector<std::string> LicencesInFile(const std::string& path) {
    std::vector<std::string> names;
    EXPECT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0);
    HLCF hLCF = 0;
    EXPECT_EQ(RM_OpenLCFA(path.c_str(), &hLCF), 0) << RM_GetErrorA();
    // The names stay in the order the store delivers them, so comparing the list with an expected
    // one checks the order too.
    RM_IterateLicensesA(hLCF, "*", "", 0, 1, CollectName, reinterpret_cast<long>(&names));
    RM_CloseLCF(hLCF);
    RM_Terminate();
    return names;
}

bool PasswordOpensFile(const std::string& path, int nMode, const char* pszPassword) {
    EXPECT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0);
    HLCF hLCF = 0;
    EXPECT_EQ(RM_OpenLCFA(path.c_str(), &hLCF), 0) << RM_GetErrorA();
    // A refused login is an ordinary answer here, returned as false without a test failure.
    const bool bOpens = RM_LCFLoginA(hLCF, nMode, pszPassword) == 0;
    RM_CloseLCF(hLCF);
    RM_Terminate();
    return bOpens;
}
