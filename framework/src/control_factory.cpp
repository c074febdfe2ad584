#include "control_factory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "afx_bridge.h"
#include "tree_widget.h"

QFont AfxTemplateFont(const DialogTemplate& dt) {
    QFont f = QApplication::font();
    // The template's face is a Windows font name more often than not; only its size carries over.
    if (dt.pointSize > 0)
        f.setPointSize(dt.pointSize);
    return f;
}

void AfxBaseUnitsOf(const QFont& font, int& bx, int& by) {
    // Measuring the letters shapes the whole string each time: the units are kept per font (its key names
    // family, size, weight and style) and screen resolution, which is all the measure depends on.
    struct Units {
        QString key;
        int bx, by;
    };
    static std::vector<Units> s_known;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QString key = font.key() + QLatin1Char('@') + QString::number(screen ? screen->logicalDotsPerInchY() : 0.0);
    for (const Units& u : s_known)
        if (u.key == key) {
            bx = u.bx;
            by = u.by;
            return;
        }
    QFontMetrics fm(font);
    int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    bx = std::max(1, (width / 26 + 1) / 2);
    by = std::max(1, fm.height());
    s_known.push_back({key, bx, by});
}

LONG GetDialogBaseUnits() {
    int bx = 0, by = 0;
    AfxBaseUnitsOf(QApplication::font(), bx, by);
    return LONG(MAKELONG(WORD(bx), WORD(by)));
}

HWND AfxCreateTemplateControl(CWnd* pParent, const DialogControlTemplate& ctl, int bx, int by, const QFont& font) {
    QWidget* container = AfxChildContainer(pParent);
    QString cls = QString::fromStdString(ctl.className).toLower();
    QWidget* w = nullptr;
    const char* className = nullptr;
    DWORD style = ctl.style;
    if (cls == QLatin1String("button")) {
        w = AfxCreateButtonWidget(container, style, nullptr);
        className = "Button";
    } else if (cls == QLatin1String("edit")) {
        w = AfxCreateEditWidget(container, style);
        className = "Edit";
    } else if (cls == QLatin1String("static")) {
        w = AfxCreateStaticWidget(container, style);
        className = "Static";
    } else if (cls == QLatin1String("combobox")) {
        w = AfxCreateComboWidget(container, style);
        className = "ComboBox";
    } else if (cls == QLatin1String("listbox")) {
        w = AfxCreateListWidget(container, style);
        className = "ListBox";
    } else if (cls == QLatin1String("systreeview32")) {
        w = new AfxTreeWidget(container, style);
        className = "SysTreeView32";
    } else if (cls == QLatin1String("systabcontrol32")) {
        w = AfxCreateTabWidget(container, style);
        className = "SysTabControl32";
    } else {
        return nullptr;
    }
    w->setFont(font);
    HWND h = AfxRegisterWidget(w, pParent->m_hWnd, ctl.id, className, style, nullptr);
    // The template's text is the control's own from the start: it causes no change notification.
    if (!ctl.text.empty())
        AfxSetWidgetText(w, ctl.text.c_str());
    if (std::string(className) == "Edit")
        AfxConnectEditNotifications(w, h);
    if (std::string(className) == "Button")
        AfxConnectButtonNotifications(w, h);
    if (std::string(className) == "ComboBox")
        AfxConnectComboNotifications(w, h);
    if (std::string(className) == "ListBox")
        AfxConnectListNotifications(w, h);
    if (!(style & WS_TABSTOP) && std::string(className) != "SysTreeView32" && std::string(className) != "Edit" &&
        std::string(className) != "ComboBox")
        w->setFocusPolicy(qobject_cast<QAbstractButton*>(w) ? Qt::TabFocus : Qt::NoFocus);
    w->setEnabled(!(style & WS_DISABLED));
    CWnd* p = CWnd::FromHandle(h);
    int cy = AfxDluToPixelsY(ctl.cy, by);
    // A combo box's template height includes its dropped-down list; the closed box keeps its own height.
    if (std::string(className) == "ComboBox")
        cy = std::min(cy, w->sizeHint().height());
    p->MoveWindow(AfxDluToPixelsX(ctl.x, bx), AfxDluToPixelsY(ctl.y, by), AfxDluToPixelsX(ctl.cx, bx), cy, FALSE);
    w->setVisible((style & WS_VISIBLE) != 0);
    return h;
}

void AfxCreateTemplateControls(CWnd* pParent, const DialogTemplate& dt, int bx, int by, const QFont& font) {
    std::vector<HWND> made;
    for (const DialogControlTemplate& ctl : dt.controls)
        if (HWND h = AfxCreateTemplateControl(pParent, ctl, bx, by, font))
            made.push_back(h);

    QButtonGroup* group = nullptr;
    QLabel* pendingLabel = nullptr;
    QWidget* previous = nullptr;
    for (HWND h : made) {
        QWidget* w = AfxWidget(h);
        WindowRecord* r = AfxRecord(h);
        // Radio buttons are exclusive within a run that starts at a WS_GROUP control.
        if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            if (!group || (r->style & WS_GROUP))
                group = new QButtonGroup(w->parentWidget());
            group->addButton(radio);
        } else if (r->style & WS_GROUP) {
            group = nullptr;
        }
        // Tab strips and group boxes are backgrounds: the controls placed over them stay on top.
        if (r->className == "SysTabControl32" || qobject_cast<QGroupBox*>(w))
            w->lower();
        // A static text names the control after it, as a person reads the form.
        if (auto* label = qobject_cast<QLabel*>(w)) {
            pendingLabel = label;
        } else if (r->className != "Static") {
            if (pendingLabel && w->focusPolicy() != Qt::NoFocus) {
                CString raw = AfxGetWidgetText(pendingLabel);
                pendingLabel->setBuddy(w);
                AfxSetWidgetText(pendingLabel, raw);
            }
            if (pendingLabel && !AfxGetWidgetText(pendingLabel).IsEmpty() && !qobject_cast<QAbstractButton*>(w))
                AfxNameByLabel(pendingLabel, w);
            pendingLabel = nullptr;
        }
        // Keyboard order is template order.
        if (previous && w->focusPolicy() != Qt::NoFocus)
            QWidget::setTabOrder(previous, w);
        if (w->focusPolicy() != Qt::NoFocus)
            previous = w;
    }
}
