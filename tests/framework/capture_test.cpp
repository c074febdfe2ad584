// Mouse capture: every mouse event, and the keys that switch a drag between move and copy, go to the
// capturing window in its own client coordinates; losing the capture is announced.
#include <QLineEdit>

#include "framework_fixture.h"

namespace {

class CaptureWnd : public CWnd {
public:
    struct Seen {
        UINT message;
        CPoint point;
        UINT flags;
    };
    std::vector<Seen> mouse;
    std::vector<UINT> keys;
    int captureLost = 0;

    void OnMouseMove(UINT f, CPoint p) { mouse.push_back({WM_MOUSEMOVE, p, f}); }
    void OnLButtonUp(UINT f, CPoint p) { mouse.push_back({WM_LBUTTONUP, p, f}); }
    void OnKeyDown(UINT c, UINT, UINT) { keys.push_back(c); }
    void OnCaptureChanged(CWnd*) { ++captureLost; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CaptureWnd, CWnd)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

class CaptureTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(m_top.Create(nullptr, "top", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_capturer.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(50, 40, 250, 140), &m_top, 1));
        ASSERT_TRUE(m_other.Create(WS_CHILD | WS_VISIBLE, CRect(10, 200, 210, 230), &m_top, 2));
        m_top.GetWidget()->show();
    }
    CWnd m_top;
    CaptureWnd m_capturer;
    CEdit m_other;
};

TEST_F(CaptureTest, CapturedWindowGetsMouseEventsOfOtherWidgetsInItsOwnCoordinates) {
    m_capturer.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &m_capturer);
    QWidget* edit = m_other.GetWidget();
    QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(3, 4));
    QTest::mouseMove(edit, QPoint(5, 6));
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::ControlModifier, QPoint(7, 8));
    ASSERT_EQ(m_capturer.mouse.size(), 2u);
    // The edit sits at (10, 200) of the top window, the capturing window at (50, 40).
    EXPECT_EQ(m_capturer.mouse[0].message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(m_capturer.mouse[0].point, CPoint(10 + 5 - 50, 200 + 6 - 40));
    EXPECT_EQ(m_capturer.mouse[1].message, UINT(WM_LBUTTONUP));
    EXPECT_EQ(m_capturer.mouse[1].point, CPoint(10 + 7 - 50, 200 + 8 - 40));
    EXPECT_TRUE(m_capturer.mouse[1].flags & MK_CONTROL);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
}

TEST_F(CaptureTest, ModifierKeysReachTheCapturingWindow) {
    m_other.SetFocus();
    m_capturer.SetCapture();
    QTest::keyPress(m_other.GetWidget(), Qt::Key_Shift);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    QTest::keyRelease(m_other.GetWidget(), Qt::Key_Shift);
    QTest::keyPress(m_other.GetWidget(), Qt::Key_Control);
    QTest::keyClick(m_other.GetWidget(), Qt::Key_A);
    // The modifiers reach the drag at once; other keys stay with the focus.
    EXPECT_EQ(m_capturer.keys, (std::vector<UINT>{VK_SHIFT, VK_CONTROL}));
}

TEST_F(CaptureTest, ReleasingOrTakingOverTheCaptureTellsTheWindowThatHadIt) {
    m_capturer.SetCapture();
    m_other.SetCapture();
    EXPECT_EQ(m_capturer.captureLost, 1);
    m_capturer.SetCapture();
    ReleaseCapture();
    EXPECT_EQ(m_capturer.captureLost, 2);
    EXPECT_EQ(GetCapture(), nullptr);
    // Without capture, events go where they are sent again.
    QTest::mouseMove(m_other.GetWidget(), QPoint(1, 1));
    EXPECT_TRUE(m_capturer.mouse.empty());
}

} // namespace
