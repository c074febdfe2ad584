// Takes the screenshots of the README: tolvane itself on a real X display, driven step by step from a timer
// as a person would drive it (keys, clicks, menu commands), each picture grabbed from the screen.
//   SHOTS_DIR=<folder> SHOTS_SET=full|german tolvane_screenshots -l1033 <a copy of the sample>
// The full set needs the sample's demo passwords; the German set is the main window, find, the notice and
// the report preview. scripts/take_screenshots.sh runs it on Xvfb.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cframewnd.h"
#include "cview.h"
#include "resource.h"
#include "tolvane.h"

CTolvaneApp theApp;

namespace {

struct Step {
    int waitMs; // before the step
    std::function<void()> act;
};

std::vector<Step>& Steps() {
    static std::vector<Step> s_steps;
    return s_steps;
}

std::string Env(const char* name, const char* fallback) {
    const char* value = getenv(name);
    return value && *value ? value : fallback;
}

QWidget* MainWidget() {
    return AfxGetMainWnd() ? AfxGetMainWnd()->GetWidget() : nullptr;
}

// The window that takes keys now: the focused widget, else the modal dialog or the main window.
QWidget* KeyTarget() {
    if (QWidget* pFocus = QApplication::focusWidget())
        return pFocus;
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : MainWidget();
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(KeyTarget(), key, modifiers);
}

void Type(const char* text) {
    QTest::keyClicks(KeyTarget(), QString::fromUtf8(text));
}

void Command(UINT nID) {
    AfxGetMainWnd()->PostMessage(WM_COMMAND, nID, 0);
}

// The tree of the active window, with the keyboard focus.
QTreeView* FocusTree() {
    QMdiArea* pArea = MainWidget()->findChild<QMdiArea*>();
    QMdiSubWindow* pChild = pArea ? pArea->activeSubWindow() : nullptr;
    QTreeView* pTree = pChild ? pChild->findChild<QTreeView*>() : nullptr;
    if (pTree)
        pTree->setFocus();
    return pTree;
}

// Opens an entry under the control-file item.
void Expand(int row) {
    if (QTreeView* pTree = FocusTree())
        pTree->expand(pTree->model()->index(row, 0, pTree->model()->index(0, 0)));
}

// The active window fills the main window, as a person working in it would have it; true when it had to.
bool Maximize() {
    QMdiArea* pArea = MainWidget()->findChild<QMdiArea*>();
    QMdiSubWindow* pChild = pArea ? pArea->activeSubWindow() : nullptr;
    if (!pChild || pChild->isMaximized())
        return false;
    pChild->showMaximized();
    return true;
}

// The settings view's level list on level 1, whose password only a level-1 login may change.
void SettingsOnLevel1() {
    QMdiArea* pArea = MainWidget()->findChild<QMdiArea*>();
    QComboBox* pLevel = pArea && pArea->activeSubWindow() ? pArea->activeSubWindow()->findChild<QComboBox*>() : nullptr;
    if (pLevel && pLevel->currentIndex() == 0) {
        pLevel->setFocus();
        QTest::keyClick(pLevel, Qt::Key_Down);
    }
}

// The part of the screen that the window covers.
void Shot(const char* name, QWidget* pWindow) {
    if (!pWindow) {
        fprintf(stderr, "take_screenshots: no window for %s\n", name);
        return;
    }
    const QRect r = pWindow->frameGeometry();
    const QPixmap picture = pWindow->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    const std::string path = Env("SHOTS_DIR", ".") + "/" + name + ".png";
    if (!picture.save(QString::fromStdString(path)))
        fprintf(stderr, "take_screenshots: %s not written\n", path.c_str());
}

void ShotMain(const char* name) {
    if (Maximize())
        QTest::qWait(250); // laid out and drawn anew before the picture
    Shot(name, MainWidget());
}

void ShotDialog(const char* name) {
    Shot(name, QApplication::activeModalWidget());
}

// Another program attaches a user to a licence of the open file and commits.
void OtherProgramChangesTheFile() {
    QProcess lcftool;
    lcftool.start(QCoreApplication::applicationDirPath() + "/lcftool",
                  {"attach", QCoreApplication::arguments().last(), "--licence", "Warehouse", "--user", "Zoë Fischer"});
    lcftool.write("users-demo\n");
    lcftool.closeWriteChannel();
    lcftool.waitForFinished(10000);
}

// The login dialog offers level 2 first; level 1 is the next entry.
void Login(bool bLevel1, const char* pszPassword) {
    Steps().push_back({300, [] { Key(Qt::Key_L, Qt::ControlModifier); }});
    Steps().push_back({500, [bLevel1, pszPassword] {
                           QWidget* pDialog = QApplication::activeModalWidget();
                           if (!pDialog)
                               return;
                           if (bLevel1)
                               QTest::keyClick(pDialog->findChild<QComboBox*>(), Qt::Key_Down);
                           for (QLineEdit* pEdit : pDialog->findChildren<QLineEdit*>())
                               if (pEdit->echoMode() == QLineEdit::Password) {
                                   pEdit->setFocus();
                                   QTest::keyClicks(pEdit, pszPassword);
                               }
                       }});
}

void MainWindowInThreeModes(const char* suffix) {
    const std::string s = suffix;
    Steps().push_back({1500, [] {
                           MainWidget()->resize(940, 640);
                           Maximize();
                       }});
    Steps().push_back({500, [] {
                           Expand(1);
                           Expand(0);
                           Key(Qt::Key_Home);
                           Key(Qt::Key_Down);
                           Key(Qt::Key_Down);
                       }});
    Steps().push_back({600, [s] { ShotMain(("main-by-licence" + s).c_str()); }});
    for (const char* mode : {"main-by-infobase", "main-by-user"}) {
        const std::string name = mode + s;
        Steps().push_back({300, [] {
                               FocusTree();
                               Key(Qt::Key_PageDown, Qt::ControlModifier);
                           }});
        Steps().push_back({500, [] {
                               Expand(0);
                               Key(Qt::Key_Home);
                               Key(Qt::Key_Down);
                           }});
        Steps().push_back({600, [name] { ShotMain(name.c_str()); }});
    }
    Steps().push_back({300, [] {
                           FocusTree();
                           Key(Qt::Key_PageDown, Qt::ControlModifier);
                           Key(Qt::Key_Home);
                       }});
}

// "han" matches twelve entries by licence; after Find and F3 twice the status bar says "3 of 12", and the
// dialog comes up again over it.
void Find(const char* suffix) {
    const std::string s = suffix;
    Steps().push_back({400, [] {
                           FocusTree();
                           Key(Qt::Key_F, Qt::ControlModifier);
                       }});
    Steps().push_back({500, [] {
                           Type("han");
                           Key(Qt::Key_Return);
                       }});
    Steps().push_back({400, [] {
                           Key(Qt::Key_F3);
                           Key(Qt::Key_F3);
                       }});
    Steps().push_back({400, [] { Key(Qt::Key_F, Qt::ControlModifier); }});
    Steps().push_back({700, [s] {
                           ShotMain(("find" + s).c_str());
                           Key(Qt::Key_Escape);
                       }});
}

void Notice(const char* suffix) {
    const std::string s = suffix;
    Steps().push_back({300, [] { OtherProgramChangesTheFile(); }});
    // The program looks at most once a second, at the next user action.
    Steps().push_back({1300, [] {
                           FocusTree();
                           Key(Qt::Key_Shift);
                       }});
    Steps().push_back({700, [s] { ShotMain(("notice" + s).c_str()); }});
    Steps().push_back({300, [] {
                           FocusTree();
                           Key(Qt::Key_F5);
                       }});
}

void Report(const char* suffix, bool bDialogToo) {
    const std::string s = suffix;
    Steps().push_back({400, [] { Command(ID_FILE_REPORT); }});
    Steps().push_back({700, [s, bDialogToo] {
                           if (bDialogToo)
                               ShotDialog(("report" + s).c_str());
                           Key(Qt::Key_Return);
                       }});
    Steps().push_back({2000, [] {
                           if (QWidget* pPreview = QApplication::activeModalWidget()) {
                               pPreview->resize(900, 680);
                               pPreview->move(MainWidget()->pos() + QPoint(20, 20));
                           }
                       }});
    Steps().push_back({1200, [s] {
                           ShotDialog(("report-preview" + s).c_str());
                           Key(Qt::Key_Escape);
                       }});
}

// Every window of the program, in English.
void FullSet() {
    MainWindowInThreeModes("");
    Find("");
    Login(true, "admin-demo");
    Steps().push_back({600, [] {
                           ShotDialog("login");
                           Key(Qt::Key_Return);
                       }});
    Steps().push_back({400, [] {
                           FocusTree();
                           Key(Qt::Key_Home);
                           Key(Qt::Key_Down); // the first licence
                           Command(ID_LICENSE_EDIT);
                       }});
    Steps().push_back({900, [] { ShotMain("licence-editor"); }});
    Steps().push_back({300, [] { Command(ID_FILE_CLOSEVIEW); }});
    Steps().push_back({400, [] { Command(ID_GLOBAL_EDIT); }});
    Steps().push_back({900, [] { SettingsOnLevel1(); }});
    Steps().push_back({400, [] { ShotMain("settings-level1"); }});
    Steps().push_back({300, [] {
                           CFrameWnd* pChild = static_cast<CFrameWnd*>(AfxGetMainWnd())->GetActiveFrame();
                           CView* pView = pChild ? pChild->GetActiveView() : nullptr;
                           CWnd* pButton = pView ? pView->GetDlgItem(IDC_PASSWORD_SET) : nullptr;
                           if (pButton)
                               QTest::mouseClick(pButton->GetWidget(), Qt::LeftButton);
                       }});
    Steps().push_back({700, [] {
                           ShotDialog("set-password");
                           Key(Qt::Key_Escape);
                       }});
    Login(false, "users-demo");
    Steps().push_back({300, [] { Key(Qt::Key_Return); }});
    Steps().push_back({900, [] { SettingsOnLevel1(); }});
    Steps().push_back({400, [] { ShotMain("settings-level2"); }});
    Steps().push_back({300, [] { Command(ID_FILE_CLOSEVIEW); }});
    Login(true, "admin-demo");
    Steps().push_back({300, [] { Key(Qt::Key_Return); }});
    Steps().push_back({400, [] {
                           FocusTree();
                           Key(Qt::Key_Home);
                           Key(Qt::Key_Down); // the first licence
                           Command(ID_LICENSE_ADDNFO);
                       }});
    Steps().push_back({1200, [] {
                           ShotDialog("add-infobase");
                           Key(Qt::Key_Escape);
                       }});
    Steps().push_back({400, [] { Command(ID_APP_ABOUT); }});
    Steps().push_back({700, [] {
                           ShotDialog("about");
                           Key(Qt::Key_Escape);
                       }});
    Notice("");
    Report("", true);
    // The help reader comes up for the main window; the script takes its picture after this program ends.
    Steps().push_back({500, [] {
                           FocusTree();
                           Key(Qt::Key_F1);
                       }});
    Steps().push_back({4000, [] {}});
}

void GermanSet() {
    MainWindowInThreeModes("-de");
    Find("-de");
    Notice("-de");
    Report("-de", false);
}

void RunFrom(size_t nStep) {
    if (nStep >= Steps().size()) {
        Command(ID_APP_EXIT);
        return;
    }
    QTimer::singleShot(Steps()[nStep].waitMs, qApp, [nStep] {
        // The next step is on its way first: this one may open a modal dialog and wait inside it.
        RunFrom(nStep + 1);
        Steps()[nStep].act();
    });
}

void StartDriving() {
    if (Env("SHOTS_SET", "full") == "german")
        GermanSet();
    else
        FullSet();
    RunFrom(0);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriving)

int main(int argc, char* argv[]) {
    return AfxWinMain(argc, argv);
}
