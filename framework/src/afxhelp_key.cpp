/*
 * Turns a plain F1 press inside one dialog into a help request. It filters events for the whole
 * application from construction to destruction, so the dialog must stay alive that long.
 */
#include "afxhelp_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "cwinapp.h"

AfxHelpKeyFilter::AfxHelpKeyFilter(QWidget* pDialog, DWORD dwContext) : m_pDialog(pDialog), m_dwContext(dwContext) {
    QCoreApplication::instance()->installEventFilter(this);
}

AfxHelpKeyFilter::~AfxHelpKeyFilter() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool AfxHelpKeyFilter::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pEvent->type() != QEvent::KeyPress)
        return false;
    auto* ke = static_cast<QKeyEvent*>(pEvent);
    auto* w = qobject_cast<QWidget*>(pWatched);
    if (ke->key() != Qt::Key_F1 || (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !w ||
        (w != m_pDialog && !m_pDialog->isAncestorOf(w)))
        return false;
    if (m_dwContext)
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(m_dwContext, HELP_CONTEXT);
    // F1 is consumed even when the context is 0, so the dialog never handles it.
    return true;
}
