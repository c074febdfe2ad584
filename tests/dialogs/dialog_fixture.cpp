/*
 * Builds the surroundings of a dialog test and plays the person at its controls. One QApplication
 * serves the whole program, while each test gets its own directory, control file, open document
 * and recording view, taken down in reverse dependence. Modal dialogs are driven by a hook that is
 * installed just before the dialog is shown and put back when the call returns. The helpers look
 * up a control by its id, take the Qt widget behind it and send it real key and mouse events.
 */
#include "dialog_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <filesystem>

#include "module.h"
#include "resource_module.h"
#include "rmadmin.h"

namespace {
// One application object for the whole test program.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv for as long as it lives, so they are
        // static and not locals of this call.
        static int argc = 1;
        static char name[] = "dialogs_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};
// Registered while statics are initialised, before the tests run. Googletest takes ownership of
// the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const s_qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// Restores the previous modal hook when it goes.
class ModalSteps {
public:
    // The hook refers to the caller's steps without copying them, so they must outlive this
    // object.
    explicit ModalSteps(const std::function<void(CDialog&)>& steps)
        : m_previous(AfxSetModalDialogHook([&steps](CDialog& dlg) { steps(dlg); })) {}
    ~ModalSteps() { AfxSetModalDialogHook(m_previous); }

private:
    ModalDialogHook m_previous;
};
} // namespace

void DialogTest::SetUp() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char templ[] = "/tmp/tolvane-dialogs-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    m_dir = templ;
    m_path = m_dir + "/acme.lcf";
    m_hResources = LoadLibraryExA(TOLVANE_BIN_DIR "/QvrENU4.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m_hResources, nullptr);
    AfxSetResourceHandle(m_hResources);
    AfxSetMessageBoxHook([this](const MessageBoxShown& shown) {
        m_shown.push_back(shown);
        return IDOK;
    });
    ASSERT_EQ(RM_Initialize(9), 0) << RM_GetErrorA();
    ASSERT_EQ(RMX_CreateLCFA(m_path.c_str(), kAdminPassword, kUsersPassword), 0) << RM_GetErrorA();
    m_pDoc = new CLCFDoc;
    ASSERT_TRUE(m_pDoc->OnOpenDocument(m_path.c_str())) << RM_GetErrorA();
    m_pDoc->SetPathName(m_path.c_str());
    m_pView = std::make_unique<HintRecorder>();
    m_pDoc->AddView(m_pView.get());
}

// Googletest calls this after a failed SetUp as well, so the document, library and directory are
// each checked first. The view goes after the document, which still detaches it while closing.
void DialogTest::TearDown() {
    if (m_pDoc)
        m_pDoc->OnCloseDocument(); // lets go of the view and deletes the document
    m_pDoc = nullptr;
    m_pView.reset();
    RM_Terminate();
    AfxSetMessageBoxHook({});
    AfxSetResourceHandle(nullptr);
    if (m_hResources)
        FreeLibrary(m_hResources);
    if (!m_dir.empty())
        std::filesystem::remove_all(m_dir);
}

INT_PTR RunModal(CDialog& dlg, const std::function<void(CDialog&)>& steps) {
    ModalSteps hook(steps);
    return dlg.DoModal();
}

// Serves code that creates its dialog itself, where the test has no CDialog to pass to RunModal.
int WithModalSteps(const std::function<int()>& show, const std::function<void(CDialog&)>& steps) {
    ModalSteps hook(steps);
    return show();
}

QLineEdit* Edit(CDialog& dlg, int nID) {
    CWnd* pWnd = dlg.GetDlgItem(nID);
    return pWnd ? qobject_cast<QLineEdit*>(pWnd->GetWidget()) : nullptr;
}

QComboBox* Combo(CDialog& dlg, int nID) {
    CWnd* pWnd = dlg.GetDlgItem(nID);
    return pWnd ? qobject_cast<QComboBox*>(pWnd->GetWidget()) : nullptr;
}

void Type(CDialog& dlg, int nID, const std::string& text) {
    QLineEdit* pEdit = Edit(dlg, nID);
    ASSERT_NE(pEdit, nullptr) << "edit " << nID;
    // Selecting everything makes the first typed character replace the old text. Empty text types
    // nothing, so it needs the Delete key to clear the edit.
    QTest::keyClick(pEdit, Qt::Key_A, Qt::ControlModifier);
    if (text.empty())
        QTest::keyClick(pEdit, Qt::Key_Delete);
    else
        QTest::keyClicks(pEdit, QString::fromStdString(text));
}

void Click(CDialog& dlg, int nID) {
    CWnd* pWnd = dlg.GetDlgItem(nID);
    ASSERT_NE(pWnd, nullptr) << "button " << nID;
    QTest::mouseClick(pWnd->GetWidget(), Qt::LeftButton);
}

void Choose(CDialog& dlg, int nID, int nIndex) {
    QComboBox* pList = Combo(dlg, nID);
    ASSERT_NE(pList, nullptr) << "list " << nID;
    ASSERT_LT(nIndex, pList->count());
    // The number of keystrokes is bounded by the entry count, so a list that does not move ends in
    // a failed check and not in an endless loop.
    for (int n = pList->count(); n > 0 && pList->currentIndex() < nIndex; --n)
        QTest::keyClick(pList, Qt::Key_Down);
    for (int n = pList->count(); n > 0 && pList->currentIndex() > nIndex; --n)
        QTest::keyClick(pList, Qt::Key_Up);
    EXPECT_EQ(pList->currentIndex(), nIndex);
}

int FocusID() {
    CWnd* pFocus = CWnd::GetFocus();
    return pFocus ? pFocus->GetDlgCtrlID() : 0;
}

UINT EditLimit(CDialog& dlg, int nID) {
    CWnd* pWnd = dlg.GetDlgItem(nID);
    return pWnd ? UINT(pWnd->SendMessage(EM_GETLIMITTEXT)) : 0;
}

std::string Str(UINT nID) {
    std::string text;
    EXPECT_TRUE(LoadResString(AfxGetResourceHandle(), nID, text)) << "string " << nID;
    return text;
}
