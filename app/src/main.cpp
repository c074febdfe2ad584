// The executable: the one application object and the framework's entry.
#include "tolvane.h"

CTolvaneApp theApp;

int main(int argc, char* argv[]) {
    return AfxWinMain(argc, argv);
}
