// bench_bare_window: the yardstick of bench_tree's start-up time, a bare QMainWindow program that says
// "shown" once its window is on the screen.
#include <QApplication>
#include <QMainWindow>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}
