// bench_plain_window: the yardstick of bench_tree's start-up time, a plain Qt program that builds the main
// window tolvane shows for a control file: the menus, the toolbar and the status bar with its panes, and a
// child window (not maximized) with the view-by tabs, the tree of the file by licence (read by plain SQL, its
// root current) and the user line, the form in the program's 8-point font. It says
// "shown" once its window is on the screen (or, preloaded with bench_first_paint, runs until it is closed).
#include <sqlite3.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The program's own pictures, as the build draws them for its resource libraries: the toolbar's strip and the
// tree's item kinds (green its key colour), 16 pixels a picture, decoded as the program decodes them. Without
// them (the bench moved away from its build) plain circles.
QImage Strip(const char* pszName, bool bKeyed) {
    QImage image(QCoreApplication::applicationDirPath() + "/../res/pictures/" + pszName, "PNG");
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; bKeyed && y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == 0x0000FF00)
                line[x] = 0;
    }
    return image;
}

QIcon Picture(const QImage& strip, int nIndex) {
    if (strip.width() >= (nIndex + 1) * 16)
        return QIcon(QPixmap::fromImage(strip.copy(nIndex * 16, 0, 16, 16)));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(QColor::fromHsv(nIndex * 37 % 360, 200, 200));
    painter.drawEllipse(2, 2, 12, 12);
    return QIcon(pixmap);
}

QImage g_kinds;

QIcon KindIcon(int nKind) {
    return Picture(g_kinds, nKind);
}

void AddMenus(QMainWindow& window) {
    const std::vector<std::pair<const char*, std::vector<const char*>>> menus = {
        {"&File",
         {"&Open...\tCtrl+O", "&Close Window\tCtrl+F4", nullptr, "&Log In...\tCtrl+L", "&Settings...", nullptr,
          "Recent File", nullptr, "E&xit"}},
        {"&Edit", {"&Copy\tCtrl+C", "&Paste\tCtrl+V", "&Delete\tDel"}},
        {"&Licence", {"&New Licence...", "&Edit Licence...", nullptr, "Add &Infobases...", "Add &User..."}},
        {"&Window", {"&New Window", "&Cascade", "&Tile", "&Arrange Icons"}},
        {"&Help", {"&Help Topics", "&What's This?\tShift+F1", nullptr, "&About Tolvane..."}},
    };
    for (const auto& [title, items] : menus) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromUtf8(title));
        for (const char* item : items) {
            if (item)
                menu->addAction(QString::fromUtf8(item));
            else
                menu->addSeparator();
        }
    }
    // The program's toolbar: thirteen buttons in six groups, those of commands that wait for a selection or a
    // change disabled (their icons drawn greyed).
    QToolBar* toolbar = window.addToolBar("Standard");
    const QImage buttons = Strip("toolbar.png", false);
    for (int k = 0; k < 13; ++k) {
        if (k == 1 || k == 3 || k == 7 || k == 10 || k == 12)
            toolbar->addSeparator();
        QAction* action = toolbar->addAction(Picture(buttons, k), QString("Button %1").arg(k));
        action->setEnabled(k < 4 || k == 12);
    }
    // The message pane and the program's five: the mode, an empty one, and the three key indicators, each
    // sunken; the keys are greyed while they are off.
    window.statusBar()->showMessage("Ready");
    for (const char* indicator : {"Read-only", "", "CAP", "NUM", "SCRL"}) {
        auto* pane = new QLabel(indicator);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setEnabled(indicator[0] == 'R' || !indicator[0]);
        window.statusBar()->addPermanentWidget(pane);
    }
}

// Inserts under the parent in the tree's order: case-insensitive, equal texts in the order they came.
void InsertSorted(QTreeWidgetItem* parent, QTreeWidgetItem* item) {
    const QString text = item->text(0);
    int lo = 0, hi = parent->childCount();
    // What lies before lo sorts at or before the text and what lies from hi on sorts after it, so
    // the parent's children must already be in order. An equal text moves lo past itself: "BEN"
    // into "Anna", "ben" tries mid = 1, finds them equal, sets lo to 2 and goes in last.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (QString::compare(parent->child(mid)->text(0), text, Qt::CaseInsensitive) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    parent->insertChild(lo, item);
}

// The file's tree by licence: every licence with its infobases (a space in front) and users, sorted.
bool FillTree(QTreeWidget& tree, const char* pszPath) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(pszPath, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite normally hands out a handle even when the open fails, so it has to be closed on
        // this path too.
        sqlite3_close(db);
        return false;
    }
    auto* root = new QTreeWidgetItem(&tree, QStringList(QString::fromUtf8(pszPath).section('/', -1)));
    root->setIcon(0, KindIcon(3));
    sqlite3_stmt* licences = nullptr;
    sqlite3_stmt* members = nullptr;
    // The second column, 1 or 2, picks the member's icon, and the leading space sorts infobases
    // ahead of users whose names begin with a letter or digit. ?1 stands twice but is one
    // parameter, so a single bind serves both halves.
    bool bOk =
        sqlite3_prepare_v2(db, "SELECT id, name FROM licence ORDER BY id", -1, &licences, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT ' ' || title, 1 FROM licence_infobase WHERE licence_id = ?1 UNION ALL "
                           "SELECT user_name, 2 FROM licence_user WHERE licence_id = ?1",
                           -1, &members, nullptr) == SQLITE_OK;
    while (bOk && sqlite3_step(licences) == SQLITE_ROW) {
        auto* licence = new QTreeWidgetItem(
            root, QStringList(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(licences, 1)))));
        licence->setIcon(0, KindIcon(0));
        sqlite3_bind_int64(members, 1, sqlite3_column_int64(licences, 0));
        while (sqlite3_step(members) == SQLITE_ROW) {
            auto* member = new QTreeWidgetItem(
                QStringList(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(members, 0)))));
            member->setIcon(0, KindIcon(sqlite3_column_int(members, 1)));
            InsertSorted(licence, member);
        }
        // A statement that has been stepped takes no new binding until it is reset; without this
        // the next licence's id would be refused.
        sqlite3_reset(members);
    }
    // Finalizing a null statement does nothing, so this also serves after a failed prepare. Both
    // must go before the close, which refuses a connection that still has statements.
    sqlite3_finalize(licences);
    sqlite3_finalize(members);
    sqlite3_close(db);
    root->setExpanded(true);
    return bOk;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_plain_window CONTROL-FILE\n");
        return 2;
    }
    QApplication app(argc, argv);
    g_kinds = Strip("item_kinds.png", true);
    QMainWindow window;
    // Four fifths of the screen, in its middle, as the program places a main window without a size of its own.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    QRect placed(QPoint(0, 0), avail.size() * 4 / 5);
    placed.moveCenter(avail.center());
    window.setGeometry(placed);
    AddMenus(window);
    auto* area = new QMdiArea;
    window.setCentralWidget(area);

    // The program's form is drawn in its own font: the application's face at 8 points.
    auto* form = new QWidget;
    QFont formFont = QApplication::font();
    formFont.setPointSize(8);
    form->setFont(formFont);
    auto* layout = new QVBoxLayout(form);
    auto* tabs = new QTabBar;
    const char* tabTexts[] = {"Licences", "Infobases", "Users"};
    for (int k = 0; k < 3; ++k)
        tabs->addTab(KindIcon(k), tabTexts[k]);
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    if (!FillTree(*tree, argv[1]))
        return 1;
    tree->setCurrentItem(tree->topLevelItem(0));
    layout->addWidget(tabs);
    layout->addWidget(tree);
    layout->addWidget(new QLabel("Network user: bench"));
    QMdiSubWindow* child = area->addSubWindow(form);
    child->setWindowTitle(QString::fromUtf8(argv[1]).section('/', -1));
    child->setWindowIcon(QIcon(QPixmap::fromImage(Strip("icon_file_16.png", false))));
    window.setWindowIcon(QIcon(QPixmap::fromImage(Strip("icon_app_16.png", false))));
    // A new child window, not maximized, at the size the program's form asks for (220 by 220 dialog units in
    // the 8-point font).
    child->resize(392, 382);
    child->show();
    window.show();
    tree->setFocus();
    // Preloaded with bench_first_paint, the program runs as a program does until that library closes it.
    if (std::getenv("BENCH_FIRST_PAINT_FD"))
        return app.exec();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}
