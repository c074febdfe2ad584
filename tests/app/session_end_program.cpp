// The program of the session-end tests: the real application, started through AfxWinMain on the control file
// given, as main() starts it. Once its loop runs it logs in at level 1 (the password is the third argument),
// attaches the user named by the fourth argument to the licence named by the fifth, as a paste does, and
// with the mode "login" opens the login dialog. Then it writes "ready" to standard output and waits to be
// ended from outside: by a signal, or by losing its display.
//   session_end_program <mode> <control file> <password> <user> <licence>
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <string>

#include "lcfdoc.h"
#include "lcfhint.h"
#include "lcfitem.h"
#include "mainfrm.h"
#include "resource.h"
#include "tolvane.h"

CTolvaneApp theApp;

namespace {

std::string s_mode, s_password, s_user, s_licence;

void SayReady() {
    std::printf("ready\n");
    std::fflush(stdout);
}

// Ready once the login dialog is up and its loop runs.
void WaitForLoginDialog() {
    if (QApplication::activeModalWidget()) {
        SayReady();
        return;
    }
    QTimer::singleShot(20, &WaitForLoginDialog);
}

void Script() {
    auto* pMain = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CMDIChildWnd* pChild = pMain ? pMain->MDIGetActive() : nullptr;
    auto* pDoc = pChild ? dynamic_cast<CLCFDoc*>(pChild->GetActiveDocument()) : nullptr;
    if (!pDoc || pDoc->LcfLogin(1, s_password.c_str()) != 0) {
        std::printf("no document to change\n");
        std::fflush(stdout);
        return;
    }
    const unsigned long dwLicense = pDoc->GetLicenseID(s_licence.c_str());
    unsigned long dwUser = 0;
    if (pDoc->LcfLicenseUserAdd(dwLicense, s_user.c_str(), &dwUser) != 0) {
        std::printf("the user was not attached: %s\n", RM_GetErrorA());
        std::fflush(stdout);
        return;
    }
    CLCFDocUpdate hint(LCFITEM_LICENSE, dwLicense, LCFITEM_USER, dwUser);
    pDoc->UpdateAllViews(nullptr, LCFHINT_ITEM_ADD, &hint);
    if (s_mode == "login") {
        pMain->PostMessage(WM_COMMAND, ID_FILE_LOGIN, 0);
        WaitForLoginDialog();
        return;
    }
    SayReady();
}

void ScheduleScript() {
    QTimer::singleShot(0, &Script);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 6)
        return 2;
    s_mode = argv[1];
    s_password = argv[3];
    s_user = argv[4];
    s_licence = argv[5];
    // Runs when AfxWinMain makes the Qt application: the script's timer fires once the loop runs.
    qAddPreRoutine(&ScheduleScript);
    char* appArgv[] = {argv[0], argv[2], nullptr};
    return AfxWinMain(2, appArgv);
}
