// Making the standard controls' widgets, and whole dialog templates of them.
#pragma once

#include <QFont>

#include "cwnd.h"
#include "resource_templates.h"

// The widget of each standard control class, and the connections that turn its signals into notifications
// to the parent window once the widget is registered as a window.
QWidget* AfxCreateEditWidget(QWidget* parent, DWORD style);
void AfxConnectEditNotifications(QWidget* w, HWND h);
// The window text of an edit control as the program reads and sets it; false for a widget that is no edit.
bool AfxGetEditText(QWidget* w, CString& text);
bool AfxSetEditText(QWidget* w, const char* psz);
QWidget* AfxCreateButtonWidget(QWidget* parent, DWORD style, HWND* pAfterRegister);
void AfxConnectButtonNotifications(QWidget* w, HWND h);
QWidget* AfxCreateStaticWidget(QWidget* parent, DWORD style);
QWidget* AfxCreateComboWidget(QWidget* parent, DWORD style);
void AfxConnectComboNotifications(QWidget* w, HWND h);
QWidget* AfxCreateListWidget(QWidget* parent, DWORD style);
void AfxConnectListNotifications(QWidget* w, HWND h);
QWidget* AfxCreateTabWidget(QWidget* parent, DWORD style);

// Creates one control of a template as a child of pParent (in dialog units scaled by bx, by); returns its
// window, or null for a class the framework does not know.
HWND AfxCreateTemplateControl(CWnd* pParent, const DialogControlTemplate& ctl, int bx, int by, const QFont& font);
// Creates every control of a template in order, then gives labels their buddies and every control its
// accessible name.
void AfxCreateTemplateControls(CWnd* pParent, const DialogTemplate& dt, int bx, int by, const QFont& font);

// The font of a template and the dialog base units it gives.
QFont AfxTemplateFont(const DialogTemplate& dt);
void AfxBaseUnitsOf(const QFont& font, int& bx, int& by);
inline int AfxDluToPixelsX(int dlu, int bx) {
    return (dlu * bx) / 4;
}
inline int AfxDluToPixelsY(int dlu, int by) {
    return (dlu * by) / 8;
}
