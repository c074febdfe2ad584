// Control notifications reach the parent's message map: EN_CHANGE on every change of an edit (the
// program's own included), CBN_SELCHANGE and TCN_SELCHANGE only when a person picks, BN_CLICKED.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

#include "afxaccess.h"
#include "framework_fixture.h"

namespace {

// Drives Qt widgets behind MFC-style controls with simulated keys and clicks, and checks what
// arrives in their parent's handlers. The host owns the controls, and its message map routes their
// ids to handlers that append text to one shared log. The fixture builds the host and its controls
// anew for each test, and the log is cleared between steps so that an expectation sees only the
// latest notifications. Other tests read a combo box through QAccessible and destroy the edit
// ahead of its parent.
const int kEdit = 1, kCombo = 2, kTab = 3, kButton = 4;

class NotifyHost : public CWnd {
public:
    CEdit m_edit;
    CComboBox m_combo;
    CTabCtrl m_tab;
    CButton m_button;
    std::vector<std::string> log;
    void OnEditChange() { log.push_back("EN_CHANGE"); }
    // Reads the selection while the notification is being handled, so the logged number also
    // proves that the new entry is already current by then.
    void OnComboChange() { log.push_back("CBN_SELCHANGE " + std::to_string(m_combo.GetItemData(m_combo.GetCurSel()))); }
    void OnTabChange(NMHDR*, LRESULT* r) {
        log.push_back("TCN_SELCHANGE " + std::to_string(m_tab.GetCurSel()));
        *r = 0;
    }
    void OnButton() { log.push_back("BN_CLICKED"); }
    DECLARE_MESSAGE_MAP()
};
// The ids must be the ones SetUp passes to Create; a control created under another id would leave
// the log empty.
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
        // The host comes first because the controls take it as their parent.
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
    // Setting "abc" counts as one change, not three; the typed X makes the second.
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"EN_CHANGE", "EN_CHANGE"}));

    m_host.log.clear();
    EXPECT_EQ(m_host.m_combo.AddString("one"), 0);
    EXPECT_EQ(m_host.m_combo.AddString("two"), 1);
    // The data differ from the indexes 0 and 1, so the log shows which entry was picked and not
    // merely its position.
    m_host.m_combo.SetItemData(0, 10);
    m_host.m_combo.SetItemData(1, 20);
    EXPECT_EQ(m_host.m_combo.GetCurSel(), CB_ERR) << "adding entries selects none";
    m_host.m_combo.SetCurSel(0);
    EXPECT_TRUE(m_host.log.empty()) << "the program's own selection sends nothing";
    // Down moves the selection from entry 0 to entry 1, whose data is 20.
    QTest::keyClick(m_host.m_combo.GetWidget(), Qt::Key_Down);
    EXPECT_EQ(m_host.log, std::vector<std::string>{"CBN_SELCHANGE 20"});

    m_host.log.clear();
    m_host.m_tab.InsertItem(0, "First");
    m_host.m_tab.InsertItem(1, "Second");
    m_host.m_tab.SetCurSel(0);
    EXPECT_TRUE(m_host.log.empty());
    // The click has to go to the tab bar inside the control's widget, since tabRect gives its
    // rectangle in the bar's own coordinates.
    auto* bar = m_host.m_tab.GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(m_host.log, std::vector<std::string>{"TCN_SELCHANGE 1"});

    m_host.log.clear();
    QTest::mouseClick(static_cast<QPushButton*>(m_host.m_button.GetWidget()), Qt::LeftButton);
    EXPECT_EQ(m_host.log, std::vector<std::string>{"BN_CLICKED"});
    CString caption;
    m_host.m_button.GetWindowText(caption);
    // The ampersand that marks the mnemonic comes back as part of the caption.
    EXPECT_EQ(caption, CString("&Go"));
}

// A combo box is read as its label, its role and the entry it shows, and an entry chosen with the arrows is told
// as a new name and a new value (Qt's own interface leaves the entry out of what a screen reader reads).
std::vector<std::string> s_renamed;
// Installed as a plain function, so it collects into a file-level vector; the name is read at the
// moment of the event.
void HearRenames(QAccessibleEvent* pEvent) {
    if (pEvent->type() == QAccessible::NameChanged)
        s_renamed.push_back(pEvent->accessibleInterface()->text(QAccessible::Name).toStdString());
}

TEST_F(ControlNotifyTest, AComboBoxIsNamedByItsLabelAndItsEntryAndTellsAnEntryChosenWithTheArrows) {
    m_host.m_combo.AddString("Level 1");
    m_host.m_combo.AddString("Stufe 2: Benutzer");
    QWidget* combo = m_host.m_combo.GetWidget();
    combo->setAccessibleName("Access level:");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);
    EXPECT_EQ(iface->text(QAccessible::Name), QString("Access level:")) << "no entry shows yet";
    m_host.m_combo.SetCurSel(0);
    EXPECT_EQ(iface->text(QAccessible::Name), QString("Access level: Level 1"));
    EXPECT_EQ(iface->text(QAccessible::Value), QString("Level 1"));
    EXPECT_TRUE(iface->relations(QAccessible::Label).isEmpty()) << "the label is read once, in the name";
    ASSERT_NE(iface->valueInterface(), nullptr);
    EXPECT_EQ(iface->valueInterface()->currentValue().toInt(), 0);
    // The value counts entries from zero, so two entries give a maximum of 1.
    EXPECT_EQ(iface->valueInterface()->maximumValue().toInt(), 1);
    EXPECT_FALSE(iface->state().expanded) << "a closed list says nothing of itself";

    s_renamed.clear();
    // Installed after SetCurSel(0), so that selection is not recorded, and removed after the keys
    // so that later events stay out of the list.
    AfxSetAccessibilityEventHook(&HearRenames);
    m_host.m_combo.SetFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    // The first Down went from entry 0 to 1; this one finds no further entry, so exactly one new
    // name is expected.
    QTest::keyClick(combo, Qt::Key_Down);
    AfxSetAccessibilityEventHook(nullptr);
    EXPECT_EQ(s_renamed, std::vector<std::string>{"Access level: Stufe 2: Benutzer"})
        << "the last entry goes no further";
    EXPECT_EQ(iface->valueInterface()->currentValue().toInt(), 1);

    QComboBox editable;
    editable.addItem("Level 1");
    editable.setAccessibleName("Access level:");
    // Making the box editable creates the line edit that is looked up below among the accessible
    // children.
    editable.setEditable(true);
    QAccessibleInterface* edited = QAccessible::queryAccessibleInterface(&editable);
    EXPECT_EQ(edited->text(QAccessible::Name), QString("Access level:"));
    EXPECT_EQ(edited->valueInterface(), nullptr)
        << "an editable combo box is read through its edit field, as Qt has it";
    // indexOfChild gives -1 for an interface that is not a child.
    EXPECT_GE(edited->indexOfChild(QAccessible::queryAccessibleInterface(editable.lineEdit())), 0);
}

// A control's window that goes before its parent's is deleted by the event loop, from inside the widget's own
// event handling: the edit must not touch itself after that (the address sanitizer sees it when it does).
TEST_F(ControlNotifyTest, AnEditDestroyedBeforeItsParentGoesWithoutTouchingItselfAfterwards) {
    m_host.m_edit.SetWindowText("abc");
    m_host.m_edit.SetFocus();
    // A QPointer becomes null when its object is deleted, which makes the deletion visible without
    // touching the widget.
    QPointer<QWidget> edit = m_host.m_edit.GetWidget();
    ASSERT_TRUE(m_host.m_edit.DestroyWindow());
    // Deferred deletions wait for the event loop, which does not run here, so they are delivered
    // explicitly before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(edit.isNull());
}

} // namespace
