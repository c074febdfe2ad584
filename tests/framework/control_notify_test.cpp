// Control notifications reach the parent's message map: EN_CHANGE on every change of an edit (the
// program's own included), CBN_SELCHANGE and TCN_SELCHANGE only when a person picks, BN_CLICKED.
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

#include "framework_fixture.h"

namespace {

const int kEdit = 1, kCombo = 2, kTab = 3, kButton = 4;

class NotifyHost : public CWnd {
public:
    CEdit m_edit;
    CComboBox m_combo;
    CTabCtrl m_tab;
    CButton m_button;
    std::vector<std::string> log;
    void OnEditChange() { log.push_back("EN_CHANGE"); }
    void OnComboChange() { log.push_back("CBN_SELCHANGE " + std::to_string(m_combo.GetItemData(m_combo.GetCurSel()))); }
    void OnTabChange(NMHDR*, LRESULT* r) {
        log.push_back("TCN_SELCHANGE " + std::to_string(m_tab.GetCurSel()));
        *r = 0;
    }
    void OnButton() { log.push_back("BN_CLICKED"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(NotifyHost, CWnd)
ON_EN_CHANGE(kEdit, &NotifyHost::OnEditChange)
ON_CBN_SELCHANGE(kCombo, &NotifyHost::OnComboChange)
ON_NOTIFY(TCN_SELCHANGE, kTab, &NotifyHost::OnTabChange)
ON_BN_CLICKED(kButton, &NotifyHost::OnButton)
END_MESSAGE_MAP()

class ControlNotifyTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(m_host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(m_host.m_edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &m_host, kEdit));
        ASSERT_TRUE(
            m_host.m_combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 30, 100, 50), &m_host, kCombo));
        ASSERT_TRUE(m_host.m_tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 60, 200, 120), &m_host, kTab));
        ASSERT_TRUE(m_host.m_button.Create("&Go", WS_CHILD | WS_VISIBLE, CRect(0, 130, 80, 150), &m_host, kButton));
        m_host.GetWidget()->show();
    }
    NotifyHost m_host;
};

TEST_F(ControlNotifyTest, NotificationsReachTheParentAsAControlSendsThem) {
    m_host.m_edit.SetWindowText("abc");
    m_host.m_edit.SetFocus();
    QTest::keyClick(m_host.m_edit.GetWidget(), Qt::Key_X);
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"EN_CHANGE", "EN_CHANGE"}));

    m_host.log.clear();
    EXPECT_EQ(m_host.m_combo.AddString("one"), 0);
    EXPECT_EQ(m_host.m_combo.AddString("two"), 1);
    m_host.m_combo.SetItemData(0, 10);
    m_host.m_combo.SetItemData(1, 20);
    EXPECT_EQ(m_host.m_combo.GetCurSel(), CB_ERR) << "adding entries selects none";
    m_host.m_combo.SetCurSel(0);
    EXPECT_TRUE(m_host.log.empty()) << "the program's own selection sends nothing";
    QTest::keyClick(m_host.m_combo.GetWidget(), Qt::Key_Down);
    EXPECT_EQ(m_host.log, std::vector<std::string>{"CBN_SELCHANGE 20"});

    m_host.log.clear();
    m_host.m_tab.InsertItem(0, "First");
    m_host.m_tab.InsertItem(1, "Second");
    m_host.m_tab.SetCurSel(0);
    EXPECT_TRUE(m_host.log.empty());
    auto* bar = m_host.m_tab.GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(m_host.log, std::vector<std::string>{"TCN_SELCHANGE 1"});

    m_host.log.clear();
    QTest::mouseClick(static_cast<QPushButton*>(m_host.m_button.GetWidget()), Qt::LeftButton);
    EXPECT_EQ(m_host.log, std::vector<std::string>{"BN_CLICKED"});
    CString caption;
    m_host.m_button.GetWindowText(caption);
    EXPECT_EQ(caption, CString("&Go"));
}

// A control's window that goes before its parent's is deleted by the event loop, from inside the widget's own
// event handling: the edit must not touch itself after that (the address sanitizer sees it when it does).
TEST_F(ControlNotifyTest, AnEditDestroyedBeforeItsParentGoesWithoutTouchingItselfAfterwards) {
    m_host.m_edit.SetWindowText("abc");
    m_host.m_edit.SetFocus();
    QPointer<QWidget> edit = m_host.m_edit.GetWidget();
    ASSERT_TRUE(m_host.m_edit.DestroyWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(edit.isNull());
}

} // namespace
