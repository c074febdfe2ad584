// The executable: the one application object and the framework's entry.
#include "console_switches.h"
#include "tolvane.h"

CTolvaneApp theApp;

int main(int argc, char* argv[]) {
    if (AnswerConsoleSwitch(argc, argv, stdout))
        return 0;
    return AfxWinMain(argc, argv);
}
