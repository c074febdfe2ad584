// The frames: child captions, the close protocol of child frames, and the main frame asking every view.
#include <gtest/gtest.h>

#include <QWidget>

#include "app_session.h"
#include "baseformview.h"
#include "childfrm.h"
#include "control_files.h"
#include "globalview.h"
#include "lcfdoc.h"
#include "lcfview.h"
#include "licenseview.h"
#include "mainfrm.h"
#include "resource.h"

namespace {

// Starts the real program on the acme control file and checks its frames from outside: window
// texts, the maximised state, and which windows are left after a close. The fixture holds the
// document and its first child frame, and OpenFrame adds more frames to that same document through
// a template. A test sends a message, pumps the queue where the work is posted, and then looks at
// the outcome, mostly through a window handle noted beforehand. The last test registers its own
// form class, which records the order in which the closing main frame asks the views.
CString ResourceString(UINT nID) {
    CString s;
    s.LoadString(nID);
    return s;
}

CString WindowText(CWnd* pWnd) {
    CString s;
    pWnd->GetWindowText(s);
    return s;
}

class FramesTest : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, so the tests use m_pDoc without
    // checking it again.
    void SetUp() override {
        const std::string path = MakeAcmeControlFile(m_session.m_env.dir.path());
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(m_session.Start({path}));
        m_pDoc = m_session.ActiveDocument();
        ASSERT_NE(m_pDoc, nullptr);
        m_pTreeFrame = m_session.ActiveChild();
    }

    // A further frame on the document through a template, as the document's commands open one.
    CChildFrame* OpenFrame(CDocTemplate* pTemplate) {
        CFrameWnd* pFrame = pTemplate->CreateNewFrame(m_pDoc, nullptr);
        if (!pFrame)
            return nullptr;
        // In MFC, CreateNewFrame only builds the frame and its view; this call gives the view its
        // initial update and shows the frame, so captions and activation can be checked only after
        // it.
        pTemplate->InitialUpdateFrame(pFrame, m_pDoc, TRUE);
        m_session.Pump();
        // Null also when the template made some other frame class, so the callers' one null check
        // covers both failures.
        return dynamic_cast<CChildFrame*>(pFrame);
    }

    AppSession m_session;
    CLCFDoc* m_pDoc = nullptr;
    CChildFrame* m_pTreeFrame = nullptr;
};

TEST_F(FramesTest, CaptionsNameTheDocumentAndWhatTheViewShows) {
    EXPECT_EQ(WindowText(m_pTreeFrame), CString("acme.lcf"));

    CChildFrame* pSettings = OpenFrame(m_session.m_app.m_pGlobalTemplate);
    ASSERT_NE(pSettings, nullptr);
    ASSERT_NE(dynamic_cast<CLCFGlobalView*>(pSettings->GetActiveView()), nullptr);
    EXPECT_EQ(WindowText(pSettings), "acme.lcf: " + ResourceString(IDS_SETTINGS_CAPTION));

    // The template call has no argument for a licence, so the choice goes through the document and
    // must be set before the frame opens: 0 gives the new-licence caption, the id of Accounting
    // gives that name.
    m_pDoc->m_dwEditLicenseID = 0;
    CChildFrame* pNewLicence = OpenFrame(m_session.m_app.m_pLicenseTemplate);
    ASSERT_NE(pNewLicence, nullptr);
    ASSERT_NE(dynamic_cast<CLicenseView*>(pNewLicence->GetActiveView()), nullptr);
    EXPECT_EQ(WindowText(pNewLicence), "acme.lcf: " + ResourceString(IDS_NEW_LICENSE_CAPTION));

    m_pDoc->m_dwEditLicenseID = m_pDoc->GetLicenseID("Accounting");
    CChildFrame* pLicence = OpenFrame(m_session.m_app.m_pLicenseTemplate);
    ASSERT_NE(pLicence, nullptr);
    EXPECT_EQ(WindowText(pLicence), CString("acme.lcf: Accounting"));

    // Several frames of one document: still no window number.
    EXPECT_EQ(WindowText(m_pTreeFrame), CString("acme.lcf"));
    // The main frame shows the active document's title after its own.
    EXPECT_NE(WindowText(m_session.MainFrame()).Find("acme.lcf"), -1) << WindowText(m_session.MainFrame()).str();
}

TEST_F(FramesTest, AFrameOpensMaximisedWhenTheActiveOneIs) {
    struct Row {
        const char* label;
        bool activeMaximised;
    } rows[] = {{"beside a window of its own size", false}, {"beside a maximised window", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        m_pTreeFrame->ShowWindow(r.activeMaximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        // The new frame takes its state from the active one, so the tree frame must be active, and
        // in the row's state, before OpenFrame.
        m_session.MainFrame()->MDIActivate(m_pTreeFrame);
        m_session.Pump();
        ASSERT_EQ(m_pTreeFrame->GetWidget()->isMaximized(), r.activeMaximised);
        CChildFrame* pSettings = OpenFrame(m_session.m_app.m_pGlobalTemplate);
        ASSERT_NE(pSettings, nullptr);
        EXPECT_EQ(pSettings->GetWidget()->isMaximized(), r.activeMaximised);
        EXPECT_EQ(m_session.ActiveChild(), pSettings);
        // Leaves the tree frame alone again, so that the second row does not start beside the
        // first row's settings frame.
        pSettings->DoClose();
        m_session.Pump();
    }
}

TEST_F(FramesTest, AChildFrameCloseRequestGoesThroughItsView) {
    CChildFrame* pSettings = OpenFrame(m_session.m_app.m_pGlobalTemplate);
    ASSERT_NE(pSettings, nullptr);
    // The handle is kept because the frame object must not be used once its window is closed;
    // IsWindow needs only the handle.
    HWND hSettings = pSettings->m_hWnd;
    pSettings->SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(hSettings)) << "the close is posted to the view, not done at once";
    m_session.Pump();
    EXPECT_FALSE(IsWindow(hSettings)) << "the view agreed and closed its frame";
    EXPECT_TRUE(IsWindow(m_pTreeFrame->m_hWnd));
    EXPECT_EQ(m_session.ActiveDocument(), m_pDoc) << "the document stays with its other frame";

    // The close-view command on a settings view closes its frame at once.
    pSettings = OpenFrame(m_session.m_app.m_pGlobalTemplate);
    ASSERT_NE(pSettings, nullptr);
    hSettings = pSettings->m_hWnd;
    // No pump follows, so the check below passes only if the frame is closed before SendMessage
    // returns.
    pSettings->GetActiveView()->SendMessage(WM_COMMAND, ID_FILE_CLOSEVIEW);
    EXPECT_FALSE(IsWindow(hSettings));
}

TEST_F(FramesTest, TheCloseViewCommandOnTheMainFrameClosesTheActiveChild) {
    HWND hTree = m_pTreeFrame->m_hWnd;
    m_session.MainFrame()->SendMessage(WM_COMMAND, ID_FILE_CLOSEVIEW);
    m_session.Pump();
    EXPECT_FALSE(IsWindow(hTree));
    EXPECT_EQ(m_session.ActiveChild(), nullptr);
    // With no child frame the command does nothing, and the main window closes at once.
    m_session.MainFrame()->SendMessage(WM_COMMAND, ID_FILE_CLOSEVIEW);
    m_session.Pump();
    HWND hMain = m_session.MainFrame()->m_hWnd;
    m_session.MainFrame()->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(hMain));
}

// A form that answers the main frame's question as told and notes that it was asked.
class AskedView : public CBaseFormView {
    DECLARE_DYNCREATE(AskedView)
protected:
    AskedView() : CBaseFormView(IDD_GLOBALVIEW) {}

public:
    // Refuses only for the view in s_pRefusing; with null there every view agrees, since this is
    // never null.
    BOOL SaveForClose() override {
        s_asked.push_back(this);
        return this != s_pRefusing;
    }
    // Static because the template creates the views itself and the test has no constructor call
    // through which to pass them anything. Both values outlive a round, so each round sets them
    // anew.
    static std::vector<AskedView*> s_asked;
    static AskedView* s_pRefusing;
};
IMPLEMENT_DYNCREATE(AskedView, CBaseFormView)
std::vector<AskedView*> AskedView::s_asked;
AskedView* AskedView::s_pRefusing = nullptr;

TEST_F(FramesTest, ClosingTheMainWindowAsksEveryFormTopmostFirstAndOneRefusalKeepsItOpen) {
    auto* pTemplate = new CMultiDocTemplate(IDR_LCFFORMTYPE, RUNTIME_CLASS(CLCFDoc), RUNTIME_CLASS(CChildFrame),
                                            RUNTIME_CLASS(AskedView));
    // As in MFC, the application keeps the template from here on, so the test does not delete it.
    m_session.m_app.AddDocTemplate(pTemplate);
    std::vector<AskedView*> views;
    for (int i = 0; i < 3; ++i) {
        CChildFrame* pFrame = OpenFrame(pTemplate);
        ASSERT_NE(pFrame, nullptr);
        views.push_back(dynamic_cast<AskedView*>(pFrame->GetActiveView()));
    }
    // Opened last is topmost: the order of asking is views[2], views[1], views[0].
    AskedView::s_asked.clear();
    // Refusing in the middle shows two things at once: an agreeing view (views[2]) does not end
    // the asking, and a refusal does, so views[0] is not asked.
    AskedView::s_pRefusing = views[1];
    HWND hMain = m_session.MainFrame()->m_hWnd;
    m_session.MainFrame()->SendMessage(WM_CLOSE);
    m_session.Pump();
    EXPECT_TRUE(IsWindow(hMain));
    EXPECT_EQ(AskedView::s_asked, (std::vector<AskedView*>{views[2], views[1]}));
    // The window of views[2] must be there too, although it agreed: no frame may close before all
    // the answers are in.
    for (AskedView* pView : views)
        EXPECT_TRUE(IsWindow(pView->m_hWnd));

    AskedView::s_asked.clear();
    AskedView::s_pRefusing = nullptr;
    m_session.MainFrame()->SendMessage(WM_CLOSE);
    m_session.Pump();
    EXPECT_EQ(AskedView::s_asked.size(), 3u);
    EXPECT_FALSE(IsWindow(hMain));
}

} // namespace
