// The Qt windows behind frames: a close request from the window system becomes WM_CLOSE, which the
// frame's message map decides about (the widget itself never closes on its own).
#pragma once

#include <QCloseEvent>
#include <QMainWindow>
#include <QMdiSubWindow>

#include "afx_bridge.h"

class AfxMainWindow : public QMainWindow {
public:
    using QMainWindow::QMainWindow;

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (HWND h = AfxHandleOf(this))
            PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
};

class AfxMdiSubWindow : public QMdiSubWindow {
public:
    using QMdiSubWindow::QMdiSubWindow;

protected:
    // The close box, the system menu's Close and Ctrl+F4 all arrive here.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (HWND h = AfxHandleOf(this))
            PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
};
