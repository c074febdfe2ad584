// Buttons, check boxes, static texts, combo boxes and list boxes; the classes for buttons and combo boxes.
#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextOption>

#include "accessibility.h"
#include "afx_bridge.h"
#include "afxctrls.h"
#include "control_factory.h"
#include "ctreectrl.h"

// Window style bits become Qt widgets here, and Qt signals become the command notifications that a
// parent window expects. A Create method makes the widget, attaches it to get a handle, and only
// then connects the signals, because the handlers keep a copy of that handle. The combo box and
// list box methods keep no state of their own: they cast the attached widget and return an error
// value if it is of another type. Adding entries, selecting and clearing run under one shared
// counter, which the signal handlers read to tell the program's changes from the user's.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)

namespace {

// The program's own changes of a list's selection send no notification.
int s_programmaticChange = 0;
// Counts instead of setting a flag, so that guards may nest: the end of an inner one does not let
// notifications through while an outer one still stands.
struct ProgramChange {
    ProgramChange() { ++s_programmaticChange; }
    ~ProgramChange() { --s_programmaticChange; }
};

// Answers the check messages for widgets derived from QAbstractButton. False means not handled,
// with the result left as it was; a group box ends there too, as QGroupBox is no QAbstractButton.
bool ButtonProc(QWidget* w, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (!b)
        return false;
    switch (message) {
    case BM_GETCHECK:
        result = b->isCheckable() && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return true;
    case BM_SETCHECK:
        // Only BST_CHECKED sets the check; another value clears it. setChecked emits toggled but
        // not clicked, so this sends no BN_CLICKED.
        if (b->isCheckable())
            b->setChecked(wParam == BST_CHECKED);
        result = 0;
        return true;
    default:
        return false;
    }
}

QComboBox* ComboOf(const CWnd* w) {
    return qobject_cast<QComboBox*>(w->GetWidget());
}

QListWidget* ListOf(const CWnd* w) {
    return qobject_cast<QListWidget*>(w->GetWidget());
}

} // namespace

QWidget* AfxCreateButtonWidget(QWidget* parent, DWORD style, HWND* pAfterRegister) {
    (void)pAfterRegister;
    // The initializer of a function's static runs once, so the message procedure is registered
    // with the first button made and not again.
    static bool s_registered = (AfxRegisterClassProc("Button", &ButtonProc), true);
    (void)s_registered;
    // The kind of button is a number in the low four bits, not a set of flags, so it is compared
    // whole: 0x50010009 gives 9, BS_AUTORADIOBUTTON.
    switch (style & 0x0F) {
    case 2:
    case BS_AUTOCHECKBOX:
    case 5:
    case 6:
        return new QCheckBox(parent);
    case 4:
    case BS_AUTORADIOBUTTON: {
        auto* r = new QRadioButton(parent);
        // By default Qt unchecks the other radio buttons of the same parent. With that off,
        // checking one leaves its siblings alone, so two groups in one dialog do not clear each
        // other.
        r->setAutoExclusive(false);
        return r;
    }
    case BS_GROUPBOX: {
        auto* g = new QGroupBox(parent);
        // A group box is a sibling that covers the controls drawn inside it. Without this it could
        // take their clicks when it lies above them. Qt applies the attribute to child widgets as
        // well, so a control made a child of the box would get no mouse input.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        g->setFocusPolicy(Qt::NoFocus);
        return g;
    }
    default: {
        auto* p = new QPushButton(parent);
        // In a dialog Qt makes push buttons auto-default, and the one with the focus then takes
        // over the Enter key. Here only the BS_DEFPUSHBUTTON style makes a default button.
        p->setAutoDefault(false);
        p->setDefault((style & 0x0F) == BS_DEFPUSHBUTTON);
        return p;
    }
    }
}

void AfxConnectButtonNotifications(QWidget* w, HWND h) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        QObject::connect(b, &QAbstractButton::clicked, [h]() { AfxCommandParent(h, BN_CLICKED); });
}

namespace {
// A static text that Qt's label cannot show: wrapped with words longer than a line broken (SS_EDITCONTROL), or
// kept on one line with its middle elided when it does not fit (SS_PATHELLIPSIS). Its text stays whole for
// the program and for screen readers; only what is drawn is fitted.
class FittedStatic : public QLabel {
public:
    FittedStatic(QWidget* parent, bool bElide) : QLabel(parent), m_bElide(bElide) {}
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    // An elided text asks for no width, otherwise a layout would grow to fit the whole text and
    // nothing would be shortened.
    QSize sizeHint() const override { return m_bElide ? QSize(0, QLabel::sizeHint().height()) : QLabel::sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QColor colour = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole());
        painter.setPen(colour);
        if (m_bElide) {
            // The text is cut anew at each paint from the current width, so a resize needs no
            // extra work; a text that fits comes back unchanged.
            const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
            painter.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
            return;
        }
        QTextOption option(alignment());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter.drawText(QRectF(area), text(), option);
    }

private:
    bool m_bElide;
};
} // namespace

QWidget* AfxCreateStaticWidget(QWidget* parent, DWORD style) {
    if ((style & 0x1F) == SS_ETCHEDHORZ) {
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    }
    // Either style needs the class above. If both are set, eliding wins, as the paint code tests
    // it first.
    const bool bFitted = (style & (SS_EDITCONTROL | SS_PATHELLIPSIS)) != 0;
    auto* l = bFitted ? new FittedStatic(parent, (style & SS_PATHELLIPSIS) != 0) : new QLabel(parent);
    // The two lowest bits give the alignment; a value that is neither centre nor right falls to
    // left. SS_LEFTNOWORDWRAP is 0x0C, whose low two bits are 0, so it is left-aligned too and
    // differs only in the wrapping below.
    UINT align = style & 0x03;
    l->setAlignment((align == SS_CENTER  ? Qt::AlignHCenter
                     : align == SS_RIGHT ? Qt::AlignRight
                                         : Qt::AlignLeft) |
                    Qt::AlignTop);
    l->setWordWrap((style & 0x0F) != SS_LEFTNOWORDWRAP);
    // QLabel guesses the format by default and would take a text such as "<b>x</b>" for markup;
    // this shows it as written.
    l->setTextFormat(Qt::PlainText);
    l->setProperty("afxNoPrefix", (style & SS_NOPREFIX) != 0);
    return l;
}

QWidget* AfxCreateComboWidget(QWidget* parent, DWORD style) {
    auto* c = new QComboBox(parent);
    // Must be settled before the notifications are connected: only an editable combo box has the
    // line edit that is registered and watched there.
    c->setEditable((style & 0x03) == CBS_DROPDOWN || (style & 0x03) == CBS_SIMPLE);
    // Otherwise Enter in the edit field would add the typed text to the list as a new entry.
    c->setInsertPolicy(QComboBox::NoInsert);
    // Qt is not told to sort. CComboBox::AddString reads this property and finds the place itself.
    c->setProperty("afxSorted", (style & CBS_SORT) != 0);
    return c;
}

void AfxConnectComboNotifications(QWidget* w, HWND h) {
    auto* c = qobject_cast<QComboBox*>(w);
    if (!c)
        return;
    QObject::connect(c, &QComboBox::currentIndexChanged, [c, h](int) {
        // The name shows the entry: tell it changed before Qt tells the value did, so that a screen reader that
        // keeps names reads the new one.
        if (AfxAccessibilityListening() && !c->isEditable()) {
            QAccessibleEvent named(c, QAccessible::NameChanged);
            AfxSendAccessibilityEvent(&named);
        }
        // Tested after the accessibility event, so a change by the program is still told to screen
        // readers but not to the parent.
        if (!s_programmaticChange)
            AfxCommandParent(h, CBN_SELCHANGE);
    });
    if (QLineEdit* e = c->lineEdit()) {
        // The edit field of an editable combo box is an edit control of its own, as the system has it.
        HWND he = AfxRegisterWidget(e, h, 1001, "Edit", WS_CHILD | WS_VISIBLE, nullptr);
        (void)he;
        // textEdited comes from the user's typing only, where textChanged would also report text
        // set by the program.
        QObject::connect(e, &QLineEdit::textEdited, [h]() { AfxCommandParent(h, CBN_EDITCHANGE); });
    }
}

namespace {
// A list box tells screen readers its current entry when it takes the focus, not only when the entry
// changes: a list that opens with its entry chosen (Edit > Changes) read only as "list with 3 items".
class ListBoxWidget : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* e) override {
        QListWidget::focusInEvent(e);
        // After Qt has told of the list itself, which it does once the focus has come in.
        QMetaObject::invokeMethod(
            this,
            [this]() {
                // This runs later from the event queue, when the list may have been emptied or the
                // focus may have moved on, so everything is checked at that time.
                if (!AfxAccessibilityListening() || currentRow() < 0 || !hasFocus())
                    return;
                QAccessibleEvent event(this, QAccessible::Focus);
                event.setChild(currentRow());
                AfxSendAccessibilityEvent(&event);
            },
            Qt::QueuedConnection);
    }
};
} // namespace

QWidget* AfxCreateListWidget(QWidget* parent, DWORD) {
    return new ListBoxWidget(parent);
}

void AfxConnectListNotifications(QWidget* w, HWND h) {
    auto* l = qobject_cast<QListWidget*>(w);
    if (!l)
        return;
    QObject::connect(l, &QListWidget::currentRowChanged, [h](int) {
        if (!s_programmaticChange)
            AfxCommandParent(h, LBN_SELCHANGE);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, [h]() { AfxCommandParent(h, LBN_DBLCLK); });
}

// ---- CButton -----------------------------------------------------------------------------------------

BOOL CButton::Create(const char* lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!pParentWnd)
        return FALSE;
    QWidget* w = AfxCreateButtonWidget(AfxChildContainer(pParentWnd), dwStyle, nullptr);
    // Gives the control its handle; connecting the signals first would store an m_hWnd not yet
    // set.
    AttachNewWidget(w, pParentWnd, nID, "Button", dwStyle);
    AfxSetWidgetText(w, lpszCaption);
    AfxConnectButtonNotifications(w, m_hWnd);
    MoveWindow(&rect, FALSE);
    // Qt keeps a child hidden if it is added to a parent already on screen, so a visible control
    // has to be shown explicitly.
    if (dwStyle & WS_VISIBLE)
        w->show();
    return TRUE;
}

// ---- CComboBox -----------------------------------------------------------------------------------------

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!pParentWnd)
        return FALSE;
    QWidget* w = AfxCreateComboWidget(AfxChildContainer(pParentWnd), dwStyle);
    AttachNewWidget(w, pParentWnd, nID, "ComboBox", dwStyle);
    AfxConnectComboNotifications(w, m_hWnd);
    MoveWindow(&rect, FALSE);
    if (dwStyle & WS_VISIBLE)
        w->show();
    return TRUE;
}

// Puts the entry at the given index whatever the sort style. An index below 0 or past the end
// appends: 9 in a box of three entries gives 3.
int CComboBox::InsertString(int nIndex, const char* lpszString) {
    QComboBox* c = ComboOf(this);
    if (!c)
        return CB_ERR;
    ProgramChange guard;
    // Qt may select the first entry put into an empty box. The index from before tells that case
    // from a real selection, so it can be undone below.
    int before = c->currentIndex();
    int at = nIndex < 0 || nIndex > c->count() ? c->count() : nIndex;
    c->insertItem(at, AfxQ(lpszString));
    // A new entry selects nothing by itself.
    if (before < 0 && c->currentIndex() >= 0)
        c->setCurrentIndex(-1);
    return at;
}

int CComboBox::AddString(const char* lpszString) {
    QComboBox* c = ComboOf(this);
    if (!c)
        return CB_ERR;
    int at = c->count();
    if (c->property("afxSorted").toBool()) {
        at = 0;
        // Goes past equal entries too, so equals stay in the order they were added. With "Ada" and
        // "Bob" present, "Bea" passes "Ada", stops at "Bob" and gets index 1. This relies on the
        // entries already being in order.
        while (at < c->count() && AfxCompareTextSorted(AfxC(c->itemText(at)), lpszString) <= 0)
            ++at;
    }
    return InsertString(at, lpszString);
}

int CComboBox::GetCount() const {
    QComboBox* c = ComboOf(this);
    return c ? c->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
    QComboBox* c = ComboOf(this);
    return c ? c->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect) {
    QComboBox* c = ComboOf(this);
    if (!c)
        return CB_ERR;
    ProgramChange guard;
    // An index out of range clears the selection, and the -1 returned is the same value as CB_ERR.
    if (nSelect < -1 || nSelect >= c->count())
        nSelect = -1;
    c->setCurrentIndex(nSelect);
    return nSelect;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    QComboBox* c = ComboOf(this);
    if (!c || nIndex < 0 || nIndex >= c->count())
        return DWORD_PTR(CB_ERR);
    // An entry with no data set reads as 0. Stored data with all bits set cannot be told from the
    // error value.
    return DWORD_PTR(c->itemData(nIndex).toULongLong());
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    QComboBox* c = ComboOf(this);
    if (!c || nIndex < 0 || nIndex >= c->count())
        return CB_ERR;
    c->setItemData(nIndex, QVariant(qulonglong(dwItemData)));
    return 0;
}

int CComboBox::GetLBText(int nIndex, CString& rString) const {
    QComboBox* c = ComboOf(this);
    if (!c || nIndex < 0 || nIndex >= c->count())
        return CB_ERR;
    rString = AfxC(c->itemText(nIndex));
    return rString.GetLength();
}

// ---- CListBox ----------------------------------------------------------------------------------------

int CListBox::AddString(const char* lpszString) {
    QListWidget* l = ListOf(this);
    if (!l)
        return LB_ERR;
    ProgramChange guard;
    l->addItem(AfxQ(lpszString));
    // addItem appends, so the new entry is the last one.
    return l->count() - 1;
}

int CListBox::GetCount() const {
    QListWidget* l = ListOf(this);
    return l ? l->count() : LB_ERR;
}

int CListBox::GetCurSel() const {
    QListWidget* l = ListOf(this);
    return l && l->currentRow() >= 0 ? l->currentRow() : LB_ERR;
}

int CListBox::SetCurSel(int nSelect) {
    QListWidget* l = ListOf(this);
    if (!l)
        return LB_ERR;
    ProgramChange guard;
    // As in the combo box, an index out of range removes the selection and returns -1.
    if (nSelect < -1 || nSelect >= l->count())
        nSelect = -1;
    l->setCurrentRow(nSelect);
    return nSelect;
}

void CListBox::ResetContent() {
    if (QListWidget* l = ListOf(this)) {
        // Clearing drops the current row, which would otherwise reach the parent as LBN_SELCHANGE.
        ProgramChange guard;
        l->clear();
    }
}
