// Form views: laid out from a template in dialog units, controls as the view's children, scrolling in
// client coordinates of the visible area, the edit inside an editable combo box, Return on a push button.
#include <QMdiSubWindow>
#include <QTest>

#include "framework_fixture.h"
#include "resource_templates.h"

namespace {

const UINT kFormTemplate = 500;
const int kFirst = 1010, kCombo = 1011, kLast = 1012, kButton = 1013;

bool FormTemplateFor(UINT nID, DialogTemplate& dt) {
    if (nID != kFormTemplate)
        return false;
    dt = DialogTemplate{};
    dt.style = WS_CHILD | DS_CONTROL;
    dt.cx = 200;
    dt.cy = 400;
    dt.pointSize = 8;
    auto add = [&](const char* cls, int id, int y, uint32_t style) {
        DialogControlTemplate c;
        c.className = cls;
        c.id = id;
        c.x = 10;
        c.y = y;
        c.cx = 80;
        c.cy = 12;
        c.style = style | WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        dt.controls.push_back(c);
    };
    add("Edit", kFirst, 5, 0);
    add("ComboBox", kCombo, 25, CBS_DROPDOWN);
    add("Edit", kLast, 380, 0);
    add("Button", kButton, 45, BS_PUSHBUTTON);
    return true;
}

class FormDoc : public CDocument {
    DECLARE_DYNCREATE(FormDoc)
};
IMPLEMENT_DYNCREATE(FormDoc, CDocument)

class TestForm : public CFormView {
    DECLARE_DYNCREATE(TestForm)
public:
    TestForm() : CFormView(kFormTemplate) {}
    std::vector<CSize> sizes;
    int nPressed = 0;
    void OnButton() { ++nPressed; }
    void OnSize(UINT, int cx, int cy) { sizes.emplace_back(cx, cy); }
    // Help contexts as a form has them: the template in the high word, the control in the low word.
    LRESULT OnHelpHitTest(WPARAM, LPARAM lParam) {
        CPoint pt(LOWORD(lParam), HIWORD(lParam));
        ClientToScreen(&pt);
        CWnd* w = CWnd::WindowFromPoint(pt);
        return 0x80000000u | (kFormTemplate << 16) | (w && w != this ? w->GetDlgCtrlID() : 0);
    }
    LRESULT OnCommandHelp(WPARAM, LPARAM) {
        CWnd* focus = CWnd::GetFocus();
        AfxGetMainWnd()->WinHelp(0x80000000u | (kFormTemplate << 16) | (focus ? focus->GetDlgCtrlID() : 0));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestForm, CFormView)
BEGIN_MESSAGE_MAP(TestForm, CFormView)
ON_WM_SIZE()
ON_BN_CLICKED(kButton, &TestForm::OnButton)
ON_MESSAGE(WM_HELPHITTEST, &TestForm::OnHelpHitTest)
ON_MESSAGE(WM_COMMANDHELP, &TestForm::OnCommandHelp)
END_MESSAGE_MAP()

// The main frame that every help request ends in.
class HelpFrame : public CMDIFrameWnd {
public:
    std::vector<std::pair<DWORD_PTR, UINT>> requests;
    void WinHelp(DWORD_PTR dwData, UINT nCmd) override {
        ExitHelpMode();
        requests.emplace_back(dwData, nCmd);
    }
};

class FormViewTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        AfxSetDialogTemplateProvider(&FormTemplateFor);
        m_main = MakeMainFrame<HelpFrame>();
        auto* t =
            new CMultiDocTemplate(2, RUNTIME_CLASS(FormDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(TestForm));
        m_pApp->AddDocTemplate(t);
        CDocument* doc = t->OpenDocumentFile(nullptr);
        ASSERT_NE(doc, nullptr);
        POSITION pos = doc->GetFirstViewPosition();
        m_form = static_cast<TestForm*>(doc->GetNextView(pos));
        Pump();
    }
    void TearDown() override {
        AfxSetDialogTemplateProvider(nullptr);
        FrameworkTest::TearDown();
    }
    TestForm* m_form = nullptr;
    HelpFrame* m_main = nullptr;
};

TEST_F(FormViewTest, ControlsAreTheFormsChildrenInTemplateOrder) {
    std::vector<int> ids;
    for (CWnd* c = m_form->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        ids.push_back(c->GetDlgCtrlID());
        EXPECT_EQ(c->GetParent(), m_form);
    }
    EXPECT_EQ(ids, (std::vector<int>{kFirst, kCombo, kLast, kButton}));
    // The edit field of an editable combo box is an edit control of its own, child of the combo box.
    CWnd* combo = m_form->GetDlgItem(kCombo);
    combo->SetFocus();
    HWND focus = GetFocus();
    char cls[8] = {};
    GetClassNameA(focus, cls, sizeof cls);
    EXPECT_STREQ(cls, "Edit");
    EXPECT_EQ(GetParent(focus), combo->m_hWnd);
}

// Return presses the focused push button, as in a dialog (and as a screen reader's user expects); in an edit it
// presses nothing.
TEST_F(FormViewTest, ReturnPressesTheFocusedPushButtonOnly) {
    m_form->GetDlgItem(kFirst)->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(m_form->nPressed, 0);
    m_form->GetDlgItem(kButton)->SetFocus();
    ASSERT_EQ(QApplication::focusWidget(), m_form->GetDlgItem(kButton)->GetWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(m_form->nPressed, 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(m_form->nPressed, 2);
}

TEST_F(FormViewTest, TheFormScrollsInClientCoordinatesOfTheVisibleArea) {
    ASSERT_FALSE(m_form->sizes.empty());
    CRect client;
    m_form->GetClientRect(&client);
    EXPECT_EQ(m_form->sizes.back(), client.Size());
    CSize total = m_form->GetTotalSize();
    ASSERT_GT(total.cy, client.Height()) << "the form must be taller than its window for this test";
    CWnd* last = m_form->GetDlgItem(kLast);
    CRect before;
    last->GetWindowRect(&before);
    m_form->ScreenToClient(&before);
    m_form->ScrollToPosition(CPoint(0, 100));
    EXPECT_EQ(m_form->GetScrollPosition(), CPoint(0, 100));
    CRect after;
    last->GetWindowRect(&after);
    m_form->ScreenToClient(&after);
    EXPECT_EQ(after.top, before.top - 100);
    // Positions beyond the end are clamped to it.
    m_form->ScrollToPosition(CPoint(0, 100000));
    EXPECT_EQ(m_form->GetScrollPosition().y, total.cy - client.Height());
    // Fitting the frame to the form, then shrinking only, leaves nothing to scroll.
    m_form->ResizeParentToFit(FALSE);
    Pump();
    m_form->GetClientRect(&client);
    EXPECT_EQ(client.Size(), total);
}

TEST_F(FormViewTest, F1AndShiftF1AskTheFormForItsHelpContext) {
    CWnd* last = m_form->GetDlgItem(kLast);
    CWnd* first = m_form->GetDlgItem(kFirst);
    first->SetFocus();
    QTest::keyClick(first->GetWidget(), Qt::Key_F1);
    Pump();
    ASSERT_EQ(m_main->requests.size(), 1u);
    EXPECT_EQ(m_main->requests[0], std::make_pair(DWORD_PTR(0x81F40000u | kFirst), UINT(HELP_CONTEXT)));
    // Shift+F1, then a click: the control under the mouse names the context, and the mode ends.
    m_form->ScrollToPosition(CPoint(0, 10000));
    QTest::keyClick(first->GetWidget(), Qt::Key_F1, Qt::ShiftModifier);
    Pump();
    EXPECT_TRUE(m_main->m_bHelpMode);
    QTest::mouseClick(last->GetWidget(), Qt::LeftButton, {}, QPoint(3, 3));
    Pump();
    ASSERT_EQ(m_main->requests.size(), 2u);
    EXPECT_EQ(m_main->requests[1], std::make_pair(DWORD_PTR(0x81F40000u | kLast), UINT(HELP_CONTEXT)));
    EXPECT_FALSE(m_main->m_bHelpMode);
}

} // namespace
