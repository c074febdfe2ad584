// F1 in a dialog of Qt's own (message box, file dialog): asks the program's help for a context.
#pragma once

#include <QObject>

#include "wintypes.h"

class QWidget;

class AfxHelpKeyFilter : public QObject {
public:
    // Watches F1 on the dialog and everything in it while this object lives; a context of 0 asks for nothing.
    AfxHelpKeyFilter(QWidget* pDialog, DWORD dwContext);
    ~AfxHelpKeyFilter() override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QWidget* m_pDialog;
    DWORD m_dwContext;
};
