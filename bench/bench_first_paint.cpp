// bench_first_paint: a library preloaded into a program (LD_PRELOAD) that says when the program first painted
// a widget. With BENCH_FIRST_PAINT_FD set, it writes "shown" to that descriptor once the first paint of the
// program's windows is done, and then closes every window, as a user closing the program would. Without the
// variable it does nothing. Under callgrind it writes the counts up to the first paint as a part of their own.
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdlib>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(what)
#endif

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(int fd) : m_fd(fd) {}
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (!m_bSeen && pEvent->type() == QEvent::Paint && pObject->isWidgetType()) {
            m_bSeen = true;
            // Every widget of the window paints in the same pass: the timer runs once the pass is over.
            const int fd = m_fd;
            QTimer::singleShot(0, [fd] {
                // Under callgrind, the instructions up to here are a part of their own.
                CALLGRIND_DUMP_STATS_AT("first paint");
                const char line[] = "shown\n";
                if (write(fd, line, sizeof line - 1) < 0)
                    _exit(1);
                QApplication::closeAllWindows();
                // A program that keeps a window open after the close is ended all the same.
                QTimer::singleShot(5000, [] { _exit(0); });
            });
        }
        return false;
    }

private:
    int m_fd;
    bool m_bSeen = false;
};

void InstallFirstPaint() {
    const char* pszFd = std::getenv("BENCH_FIRST_PAINT_FD");
    if (!pszFd || !*pszFd)
        return;
    QCoreApplication::instance()->installEventFilter(new FirstPaint(std::atoi(pszFd)));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstPaint)
