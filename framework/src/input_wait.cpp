/*
 * Counts nested waits during which user input is discarded while Qt events still run. The first
 * CInputDiscardingWait switches the discarding and the DDE wait hook on, the last one destroyed
 * switches them off, and the hook pumps one round of events.
 */
#include "inputwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "afx_bridge.h"
#include "dde.h"

namespace {
int s_depth = 0;

void PumpWhileDdeWaits(void*) {
    CInputDiscardingWait::Pump(0);
}
} // namespace

CInputDiscardingWait::CInputDiscardingWait() {
    if (s_depth++ == 0) {
        AfxSetInputDiscarded(true);
        DdeSetWaitHook(&PumpWhileDdeWaits, nullptr);
    }
}

CInputDiscardingWait::~CInputDiscardingWait() {
    if (--s_depth == 0) {
        DdeSetWaitHook(nullptr, nullptr);
        AfxSetInputDiscarded(false);
    }
}

void CInputDiscardingWait::PaintPending() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

bool CInputDiscardingWait::IsWaiting() {
    return s_depth > 0;
}

void CInputDiscardingWait::Pump(DWORD dwMilliseconds) {
    if (!QCoreApplication::instance())
        return;
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (dwMilliseconds == 0)
            break;
        // Sleeps 10 ms, or less near the end (3 ms left sleeps 3), so the loop does not spin.
        qint64 left = qint64(dwMilliseconds) - timer.elapsed();
        if (left > 0)
            QThread::msleep(ulong(left < 10 ? left : 10));
    } while (timer.elapsed() < qint64(dwMilliseconds));
}
