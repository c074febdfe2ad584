// The shell as people meet it: the status bar's prompts and idle text, and the titles of message boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <climits>
#include <unistd.h>

#include "app_session.h"
#include "cframewnd.h"
#include "control_files.h"
#include "mainfrm.h"
#include "resource.h"

namespace {

std::string Str(UINT nID) {
    CString s;
    s.LoadString(nID);
    return s.str();
}

// The status text of a command: its prompt before the tool tip.
std::string Prompt(UINT nID) {
    const std::string s = Str(nID);
    return s.substr(0, s.find('\n'));
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = MakeAcmeControlFile(m_session.m_env.dir.path());
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(m_session.Start({path}));
        m_pMain = m_session.MainFrame();
        ASSERT_NE(m_pMain, nullptr);
        m_pStatusBar = dynamic_cast<CStatusBar*>(m_pMain->GetDlgItem(AFX_IDW_STATUS_BAR));
        ASSERT_NE(m_pStatusBar, nullptr);
        m_pToolBar = m_pMain->GetWidget()->findChild<QToolBar*>();
        ASSERT_NE(m_pToolBar, nullptr);
    }

    std::string StatusText() const { return m_pStatusBar->GetPaneText(0).str(); }

    QAction* ToolAction(UINT nID) const {
        for (QAction* a : m_pToolBar->actions())
            if (a->property("afxCommandId").toUInt() == nID)
                return a;
        return nullptr;
    }

    // The pointer goes onto the toolbar button of the command.
    QWidget* PointAtButton(UINT nID) {
        QAction* a = ToolAction(nID);
        QWidget* button = a ? m_pToolBar->widgetForAction(a) : nullptr;
        if (button)
            QTest::mouseMove(button, button->rect().center());
        m_session.Pump();
        return button;
    }

    AppSession m_session;
    CMainFrame* m_pMain = nullptr;
    CStatusBar* m_pStatusBar = nullptr;
    QToolBar* m_pToolBar = nullptr;
};

TEST_F(ShellTest, AMenuItemsPromptLastsWhileTheMenuIsOpen) {
    const std::string ready = Str(AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(StatusText(), ready);
    auto* pMainWindow = qobject_cast<QMainWindow*>(m_pMain->GetWidget());
    QMenu* pFile = pMainWindow->menuBar()->actions().front()->menu();
    ASSERT_NE(pFile, nullptr);
    QAction* pLogin = nullptr;
    for (QAction* a : pFile->actions())
        if (a->property("afxCommandId").toUInt() == ID_FILE_LOGIN)
            pLogin = a;
    ASSERT_NE(pLogin, nullptr);

    pFile->popup(pMainWindow->mapToGlobal(QPoint(10, 10)));
    QTest::mouseMove(pFile, pFile->actionGeometry(pLogin).center());
    m_session.Pump();
    EXPECT_EQ(StatusText(), Prompt(ID_FILE_LOGIN));

    QTest::keyClick(pFile, Qt::Key_Escape);
    m_session.Pump();
    EXPECT_FALSE(pFile->isVisible());
    EXPECT_EQ(StatusText(), ready);
}

// Uninstalled, the program registers the entry the package installs, with this executable in its Exec line,
// and the icon that entry names at each size the package installs.
TEST_F(ShellTest, TheRegisteredDesktopEntryIsTheInstalledOne) {
    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string expected = test_env::ReadFile(TOLVANE_SOURCE_DIR "/package/desktop/tolvane.desktop");
    const std::string installedExec = "\nExec=tolvane /dde %f\n";
    const size_t at = expected.find(installedExec);
    ASSERT_NE(at, std::string::npos) << expected;
    expected.replace(at, installedExec.size(), "\nExec=\"" + std::string(self) + "\" /dde %f\n");
    const std::string data = m_session.m_env.dir / "data";
    EXPECT_EQ(test_env::ReadFile(data + "/applications/" + m_session.m_app.m_pszExeName + ".desktop"), expected);
    for (const char* size : {"16", "32", "48"}) {
        SCOPED_TRACE(size);
        const std::string picture = test_env::ReadFile(std::string(TOLVANE_PICTURE_DIR "/icon_app_") + size + ".png");
        ASSERT_FALSE(picture.empty());
        EXPECT_EQ(test_env::ReadFile(data + "/icons/hicolor/" + size + "x" + size + "/apps/tolvane.png"), picture);
    }
}

// Uninstalled, the program registers control files with the MIME type file the package installs, as it
// stands (every language's comment, the type it is a kind of, its icon), and that icon at each size.
TEST_F(ShellTest, TheRegisteredFileTypeIsTheInstalledOne) {
    const std::string data = m_session.m_env.dir / "data";
    const std::string installed = test_env::ReadFile(TOLVANE_SOURCE_DIR "/package/desktop/tolvane-mime.xml");
    ASSERT_FALSE(installed.empty());
    EXPECT_EQ(test_env::ReadFile(data + "/mime/packages/" + m_session.m_app.m_pszExeName +
                                 "-x-tolvane.licencecontrolfile.xml"),
              installed);
    for (const char* size : {"16", "32", "48"}) {
        SCOPED_TRACE(size);
        const std::string picture = test_env::ReadFile(std::string(TOLVANE_PICTURE_DIR "/icon_file_") + size + ".png");
        ASSERT_FALSE(picture.empty());
        EXPECT_EQ(test_env::ReadFile(data + "/icons/hicolor/" + size + "x" + size +
                                     "/mimetypes/application-x-tolvane.licencecontrolfile.png"),
                  picture);
    }
}

TEST_F(ShellTest, AToolbarButtonsPromptEndsWhenThePointerLeavesOrTheCommandHasRun) {
    const std::string ready = Str(AFX_IDS_IDLEMESSAGE);
    QWidget* pButton = PointAtButton(ID_FILE_LOGIN);
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(StatusText(), Prompt(ID_FILE_LOGIN));
    QTest::mouseMove(m_pMain->GetWidget(), m_pMain->GetWidget()->rect().center());
    m_session.Pump();
    EXPECT_EQ(StatusText(), ready);

    // A command that runs while the prompt shows (from the keyboard, say) ends it.
    PointAtButton(ID_FILE_LOGIN);
    ASSERT_EQ(StatusText(), Prompt(ID_FILE_LOGIN));
    m_pMain->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE);
    EXPECT_EQ(StatusText(), ready);

    // A text that a command shows on purpose stays: the context-help mode's own prompt.
    PointAtButton(ID_CONTEXT_HELP);
    QTest::mouseClick(m_pToolBar->widgetForAction(ToolAction(ID_CONTEXT_HELP)), Qt::LeftButton);
    m_session.Pump();
    EXPECT_EQ(StatusText(), Str(AFX_IDS_HELPMODEMESSAGE));
    m_pMain->ExitHelpMode();
}

// A prompt longer than the message pane is cut there: the window stays as narrow as the user left it.
TEST_F(ShellTest, ALongPromptLeavesTheWindowsWidthAsItWas) {
    QWidget* pWindow = m_pMain->GetWidget();
    pWindow->setGeometry(QRect(30, 20, 400, 300));
    m_session.Pump();
    ASSERT_EQ(pWindow->width(), 400);
    PointAtButton(ID_CONTEXT_HELP);
    ASSERT_EQ(StatusText(), Prompt(ID_CONTEXT_HELP));
    const QLabel* pPane = m_pStatusBar->GetWidget()->findChild<QLabel*>(QStringLiteral("pane0"));
    ASSERT_NE(pPane, nullptr);
    EXPECT_EQ(pWindow->width(), 400);
    EXPECT_LE(pWindow->minimumSizeHint().width(), 400);
    EXPECT_GT(pPane->fontMetrics().horizontalAdvance(pPane->text()), pPane->width()) << "the prompt is cut in the pane";
}

} // namespace

struct BoxTitleCase {
    const char* name;
    const char* locale;
    const char* title;
};

class MessageBoxTitle : public ::testing::TestWithParam<BoxTitleCase> {};

TEST_P(MessageBoxTitle, IsTheProgramsTitleInTheUsersLanguage) {
    AppSession session;
    ASSERT_TRUE(session.Start({GetParam().locale}));
    AfxMessageBox("Something to say.", MB_OK);
    ASSERT_EQ(session.m_boxes.size(), 1u);
    EXPECT_EQ(session.m_boxes[0].title, GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Languages, MessageBoxTitle,
                         ::testing::Values(BoxTitleCase{"English", "-l1033", "Tolvane Licence Administrator"},
                                           BoxTitleCase{"German", "-l1031", "Tolvane Lizenzverwaltung"}),
                         [](const auto& row) { return std::string(row.param.name); });

namespace {

QRect Screen() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(WindowPlacement, AFirstRunOpensOnFourFifthsOfTheScreenInItsMiddle) {
    AppSession session;
    ASSERT_TRUE(session.Start());
    const QRect r = session.MainFrame()->GetWidget()->geometry();
    EXPECT_EQ(r.size(), Screen().size() * 4 / 5);
    EXPECT_LE((r.center() - Screen().center()).manhattanLength(), 2);
}

struct PlacementCase {
    const char* what;
    QRect placed;    // where the user left the window
    bool bMaximized; // and whether maximised
    QRect reopened;  // where the next run puts it; empty: somewhere on the screen, with the same size
};

class WindowPlacementRemembered : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacementRemembered, IsWhereTheUserLeftTheWindowInTheLastRun) {
    const PlacementCase& c = GetParam();
    TempDir shared;
    {
        AppSession session;
        ScopedEnv config{"XDG_CONFIG_HOME", shared / "config"};
        ASSERT_TRUE(session.Start());
        QWidget* pWindow = session.MainFrame()->GetWidget();
        pWindow->setGeometry(c.placed);
        if (c.bMaximized)
            pWindow->showMaximized();
        session.Pump();
        session.End();
    }
    AppSession session;
    ScopedEnv config{"XDG_CONFIG_HOME", shared / "config"};
    ASSERT_TRUE(session.Start());
    QWidget* pWindow = session.MainFrame()->GetWidget();
    EXPECT_EQ(pWindow->isMaximized(), c.bMaximized);
    const QRect normal = c.bMaximized ? pWindow->normalGeometry() : pWindow->geometry();
    if (c.reopened.isEmpty()) {
        EXPECT_TRUE(Screen().contains(normal));
        EXPECT_EQ(normal.size(), c.placed.size());
    } else {
        EXPECT_EQ(normal, c.reopened);
    }

    // A show state asked for at start wins over the remembered one; the place stays.
    EXPECT_EQ(session.MainFrame()->RestorePlacement(SW_SHOWMINIMIZED), SW_SHOWMINIMIZED);
    EXPECT_EQ(session.MainFrame()->RestorePlacement(SW_SHOWDEFAULT), c.bMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

INSTANTIATE_TEST_SUITE_P(
    Places, WindowPlacementRemembered,
    ::testing::Values(PlacementCase{"normal", QRect(30, 20, 400, 300), false, QRect(30, 20, 400, 300)},
                      PlacementCase{"maximised", QRect(60, 50, 420, 310), true, QRect(60, 50, 420, 310)},
                      PlacementCase{"beyond the screen", QRect(5000, 4000, 400, 300), false, QRect()}),
    [](const auto& row) { return "Case" + std::to_string(row.index); });

} // namespace
