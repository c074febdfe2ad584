// The keys of the menus work whichever kind of window is active: a child window's accelerator reaches the
// application's commands (Ctrl+O), the document's (Ctrl+L) and help (F1) as the menu commands do.
#include <gtest/gtest.h>

#include <QTest>

#include "app_session.h"
#include "cdialog.h"
#include "childfrm.h"
#include "control_files.h"
#include "globalview.h"
#include "lcfdoc.h"
#include "lcfview.h"
#include "licenseview.h"
#include "mainfrm.h"
#include "nfohelp.h"
#include "reader_doubles.h"
#include "resource.h"

namespace {

// The topic request of a command the reader got.
std::string RequestOf(const std::string& command) {
    const size_t bar = command.rfind('|');
    const size_t end = command.rfind("\")]");
    return bar == std::string::npos || end == std::string::npos ? command : command.substr(bar + 1, end - bar - 1);
}

// The widget a person types into in the view: its first control that takes the focus by Tab.
QWidget* FirstControl(CView* pView) {
    for (QWidget* w : pView->GetWidget()->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return pView->GetWidget();
}

} // namespace

class KeysEachViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = MakeAcmeControlFile(m_session.m_env.dir.path());
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(m_session.Start({path}));
        m_previousHook = AfxSetModalDialogHook([this](CDialog& d) {
            // Shown and left without an answer: the dialog ends as cancelled.
            m_dialogs.push_back(dynamic_cast<CFileDialog*>(&d) ? "file dialog"
                                                               : "template " + std::to_string(d.m_nIDTemplate));
        });
    }
    void TearDown() override {
        AfxSetModalDialogHook(m_previousHook);
        EndReader(ReaderPartnerPid());
        NFOHelpExit();
    }

    CFrameWnd* OpenFurther(CDocTemplate* pTemplate) {
        CLCFDoc* pDoc = m_session.ActiveDocument();
        pDoc->m_dwEditLicenseID = pDoc->GetLicenseID("Sales");
        CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDoc, nullptr);
        pTemplate->InitialUpdateFrame(pFrame, pDoc, TRUE);
        m_session.Pump();
        return pFrame;
    }

    AppSession m_session;
    std::vector<std::string> m_dialogs;
    ModalDialogHook m_previousHook;
};

TEST_F(KeysEachViewTest, CtrlOCtrlLAndF1DoTheirCommandsWithEachKindOfViewActive) {
    FakeReader reader;
    ASSERT_TRUE(reader.Serving());
    CFrameWnd* pTree = m_session.ActiveChild();
    CFrameWnd* pSettings = OpenFurther(m_session.m_app.m_pGlobalTemplate);
    CFrameWnd* pEditor = OpenFurther(m_session.m_app.m_pLicenseTemplate);
    ASSERT_TRUE(dynamic_cast<CLCFView*>(pTree->GetActiveView()));
    ASSERT_TRUE(dynamic_cast<CLCFGlobalView*>(pSettings->GetActiveView()));
    ASSERT_TRUE(dynamic_cast<CLicenseView*>(pEditor->GetActiveView()));

    const struct {
        const char* what;
        CFrameWnd* frame;
        const char* topic;
    } views[] = {
        {"tree view", pTree, "en/tree-view"},
        {"settings view", pSettings, "en/settings-view"},
        {"licence editor", pEditor, "en/licence-editor"},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.what);
        m_session.MainFrame()->MDIActivate(v.frame);
        m_session.Pump();
        ASSERT_EQ(m_session.ActiveChild(), v.frame);
        QWidget* w = FirstControl(v.frame->GetActiveView());
        w->setFocus();

        m_dialogs.clear();
        QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier);
        m_session.Pump();
        QTest::keyClick(w, Qt::Key_L, Qt::ControlModifier);
        m_session.Pump();
        EXPECT_EQ(m_dialogs, (std::vector<std::string>{"file dialog", "template " + std::to_string(IDD_LOGIN)}));

        reader.m_commands.clear();
        QTest::keyClick(w, Qt::Key_F1);
        m_session.Pump();
        ASSERT_EQ(reader.m_commands.size(), 1u);
        EXPECT_EQ(RequestOf(reader.m_commands[0]), v.topic);
        // Nothing else happened on the way: the window is still the active one, and no file opened.
        EXPECT_EQ(m_session.ActiveChild(), v.frame);
    }
}
