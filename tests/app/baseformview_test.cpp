// The base form view in the licence editor and the settings view: help contexts, scrolling the focused
// control into view at idle time, the edit commands on the focused edit, and the active entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "app_session.h"
#include "baseformview.h"
#include "childfrm.h"
#include "control_files.h"
#include "globalview.h"
#include "lcfdoc.h"
#include "licenseview.h"
#include "mainfrm.h"
#include "resource.h"

namespace {

// Stands in for the main window while a test watches what reaches its WinHelp.
class HelpRecorder : public CWnd {
public:
    void WinHelp(DWORD_PTR dwData, UINT nCmd) override { m_calls.emplace_back(dwData, nCmd); }
    std::vector<std::pair<DWORD_PTR, UINT>> m_calls;
};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = MakeAcmeControlFile(m_session.m_env.dir.path());
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(m_session.Start({path}));
        m_pDoc = m_session.ActiveDocument();
        ASSERT_NE(m_pDoc, nullptr);
    }

    template <class T> T* Open(CDocTemplate* pTemplate) {
        CFrameWnd* pFrame = pTemplate->CreateNewFrame(m_pDoc, nullptr);
        if (!pFrame)
            return nullptr;
        pTemplate->InitialUpdateFrame(pFrame, m_pDoc, TRUE);
        m_session.Pump();
        return dynamic_cast<T*>(pFrame->GetActiveView());
    }
    // A new-licence editor, with a level-1 login so that its fields take the focus.
    CLicenseView* OpenEditor() {
        if (m_pDoc->GetAccessMask() == 0) {
            EXPECT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
        }
        m_pDoc->m_dwEditLicenseID = 0;
        return Open<CLicenseView>(m_session.m_app.m_pLicenseTemplate);
    }

    // A control's rectangle in the form's client coordinates.
    static CRect RectInForm(CBaseFormView* pView, int nID) {
        CRect rect;
        pView->GetDlgItem(nID)->GetWindowRect(&rect);
        pView->ScreenToClient(&rect);
        return rect;
    }

    static BOOL CommandEnabled(CCmdTarget* pTarget, UINT nID) {
        CTestCmdUI state;
        state.m_nID = nID;
        pTarget->OnCmdMsg(nID, int(CN_UPDATE_COMMAND_UI), &state, nullptr);
        return state.m_bEnabled;
    }

    AppSession m_session;
    CLCFDoc* m_pDoc = nullptr;
};

TEST_F(FormTest, HelpContextsCarryTheTemplateAndTheControl) {
    CLicenseView* pView = OpenEditor();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->m_nTemplateID, UINT(IDD_LICENSEVIEW));
    EXPECT_EQ(pView->MakeHelpContext(IDC_LICENSE_NAME), 0x80000000u | (149u << 16) | 1012u);
    EXPECT_EQ(pView->MakeHelpContext(0x12345), 0x80000000u | (149u << 16) | 0x2345u) << "the control's low 16 bits";

    // Shift+F1 mode: the control under the point, or the form itself.
    const CRect rectName = RectInForm(pView, IDC_LICENSE_NAME);
    const CPoint centre((rectName.left + rectName.right) / 2, (rectName.top + rectName.bottom) / 2);
    EXPECT_EQ(DWORD(pView->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(WORD(centre.x), WORD(centre.y)))),
              pView->MakeHelpContext(IDC_LICENSE_NAME));
    EXPECT_EQ(DWORD(pView->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(1, 1))), pView->MakeHelpContext(0))
        << "an empty part of the form";

    // F1: the focused control's context goes to the main window's WinHelp, and no one else is asked.
    HelpRecorder recorder;
    CWnd* pMainWnd = m_session.m_app.m_pMainWnd;
    pView->GetDlgItem(IDC_LICENSE_TEXT1)->SetFocus();
    m_session.m_app.m_pMainWnd = &recorder;
    const LRESULT lHandled = pView->SendMessage(WM_COMMANDHELP);
    m_session.m_app.m_pMainWnd = pMainWnd;
    EXPECT_TRUE(lHandled);
    ASSERT_EQ(recorder.m_calls.size(), 1u);
    EXPECT_EQ(recorder.m_calls[0].first, DWORD_PTR(pView->MakeHelpContext(IDC_LICENSE_TEXT1)));
    EXPECT_EQ(recorder.m_calls[0].second, UINT(HELP_CONTEXT));
}

TEST_F(FormTest, TheFocusedControlScrollsIntoViewAtIdleTime) {
    CLicenseView* pView = OpenEditor();
    ASSERT_NE(pView, nullptr);
    CFrameWnd* pFrame = pView->GetParentFrame();
    pFrame->MoveWindow(0, 0, 260, 170);
    m_session.Pump();
    CRect rectClient;
    pView->GetClientRect(&rectClient);
    CRect rect = RectInForm(pView, IDC_LICENSE_TEXT3);
    ASSERT_GT(rect.bottom, rectClient.bottom) << "the control must be cut off at the bottom";
    ASSERT_LT(rect.Height(), rectClient.bottom);
    ASSERT_GT(rect.Width(), rectClient.right);

    // Below the visible part and lower than the client area: just far enough to show its bottom edge;
    // wider than the client area: its left edge at the left.
    pView->GetDlgItem(IDC_LICENSE_TEXT3)->SetFocus();
    m_session.Pump();
    rect = RectInForm(pView, IDC_LICENSE_TEXT3);
    EXPECT_EQ(rect.bottom, rectClient.bottom);
    EXPECT_EQ(rect.left, 0);

    // Taller and wider than the client area: its top left corner at the top left.
    pView->GetDlgItem(IDC_LICENSE_TEXT4)->SetFocus();
    m_session.Pump();
    rect = RectInForm(pView, IDC_LICENSE_TEXT4);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);

    // Above the visible part: scrolled back until its top edge shows.
    pView->GetDlgItem(IDC_LICENSE_NAME)->SetFocus();
    m_session.Pump();
    rect = RectInForm(pView, IDC_LICENSE_NAME);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(m_session.m_app.m_hWndLastFocus, pView->GetDlgItem(IDC_LICENSE_NAME)->m_hWnd);

    // Idle passes without a change of focus leave the form where it is.
    pView->ScrollToPosition(CPoint(0, 0));
    m_session.Pump();
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 0));
    // A visible control needs no scrolling: the label after the page's frame, at the top left.
    CWnd* pNameLabel = pView->GetDlgItem(IDC_LICENSE_PAGE0)->GetWindow(GW_HWNDNEXT);
    ASSERT_NE(pNameLabel, nullptr);
    pView->ShowFocusCtrl(pNameLabel->m_hWnd);
    EXPECT_EQ(pView->GetScrollPosition(), CPoint(0, 0));
}

TEST_F(FormTest, EditCommandsAreCarriedOutByTheFocusedEditAfterTheCommand) {
    CLicenseView* pView = OpenEditor();
    ASSERT_NE(pView, nullptr);
    CWnd* pEdit = pView->GetDlgItem(IDC_LICENSE_TEXT1);
    pEdit->SetFocus();
    QTest::keyClicks(pEdit->GetWidget(), "Hello");
    pEdit->SendMessage(EM_SETSEL, 0, -1);
    EXPECT_TRUE(CommandEnabled(pView, ID_EDIT_COPY));

    QClipboard* pClipboard = QGuiApplication::clipboard();
    pClipboard->setText("before");
    pView->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    EXPECT_EQ(pClipboard->text(), "before") << "posted, not sent";
    m_session.Pump();
    EXPECT_EQ(pClipboard->text(), "Hello");

    pView->SendMessage(WM_COMMAND, ID_EDIT_CUT);
    m_session.Pump();
    CString text;
    pEdit->GetWindowText(text);
    EXPECT_EQ(text, CString(""));

    pView->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    m_session.Pump();
    pEdit->GetWindowText(text);
    EXPECT_EQ(text, CString("Hello"));

    pView->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    m_session.Pump();
    pEdit->GetWindowText(text);
    EXPECT_EQ(text, CString("")) << "the paste is undone";
}

TEST_F(FormTest, OutsideAnEditCopyIsDisabledAndTheOtherEditCommandsDoNothing) {
    CLicenseView* pView = OpenEditor();
    ASSERT_NE(pView, nullptr);
    CWnd* pEdit = pView->GetDlgItem(IDC_LICENSE_TEXT2);
    pEdit->SetWindowText("kept");
    pView->GetDlgItem(IDC_LICENSE_TABS)->SetFocus();
    m_session.Pump();
    EXPECT_FALSE(CommandEnabled(pView, ID_EDIT_COPY));
    for (UINT nID : {ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO}) {
        EXPECT_TRUE(CommandEnabled(pView, nID)) << nID << ": no update handler, so enabled";
        pView->SendMessage(WM_COMMAND, nID);
    }
    m_session.Pump();
    CString text;
    pEdit->GetWindowText(text);
    EXPECT_EQ(text, CString("kept"));

    // The settings view: a drop-down list is no edit either.
    auto* pSettings = Open<CLCFGlobalView>(m_session.m_app.m_pGlobalTemplate);
    ASSERT_NE(pSettings, nullptr);
    pSettings->GetDlgItem(IDC_LEVEL)->SetFocus();
    EXPECT_FALSE(CommandEnabled(pSettings, ID_EDIT_COPY));
}

} // namespace
