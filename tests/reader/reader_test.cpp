// The infobase reader on its own: the command it takes, the window that shows an infobase's topics (links,
// back and forward, contents, search, unknown topics, unreadable files, content that tries to load files),
// and its registration.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <cstdlib>

#include "help_book.h"
#include "help_command.h"
#include "reader_service.h"
#include "reader_window.h"
#include "registry.h"
#include "rmcontent.h"
#include "test_env.h"
#include "topic_accessible.h"

using test_env::TempDir;

namespace {

// Qt allows one application object in a process, so the first call makes it and later calls find
// it. QApplication keeps references to argc and argv, which is why they are static. The object is
// never deleted and serves all tests until the process ends.
void EnsureApp() {
    static int argc = 1;
    static char name[] = "reader-test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

} // namespace

TEST(ReaderCommand, TakesTheCommandApartAtItsEndsAndItsLastTwoBars) {
    // The infobase may hold bars and quotes itself, because the split goes by the last two bars:
    // "/a|b\"c/H.NFL|TRUE|x" gives the infobase /a|b"c/H.NFL, the flag TRUE and the request x. An
    // empty request is accepted, an empty infobase is not. One NUL at the end is tolerated, two
    // are refused, and so are a lower-case flag, bytes that are not UTF-8 and a command of some
    // 70000 bytes.
    const struct {
        std::string bytes;
        bool ok;
        const char* infobase;
        bool flag;
        const char* request;
    } rows[] = {
        {"[Help(\"/a/Help.NFL|TRUE|en/contents\")]", true, "/a/Help.NFL", true, "en/contents"},
        {std::string("[Help(\"/a/Help.NFL|FALSE|de/inhalt\")]") + '\0', true, "/a/Help.NFL", false, "de/inhalt"},
        {"[Help(\"/a|b\"c/H.NFL|TRUE|x\")]", true, "/a|b\"c/H.NFL", true, "x"},
        {"[Help(\"VelmorHlp.NFO|TRUE|\")]", true, "VelmorHlp.NFO", true, ""},
        {"[Help(\"/a|TRUE|x\")", false, "", false, ""},
        {"Help(\"/a|TRUE|x\")]", false, "", false, ""},
        {"[Help(\"/a|true|x\")]", false, "", false, ""},
        {"[Help(\"/a|x\")]", false, "", false, ""},
        {"[Help(\"|TRUE|x\")]", false, "", false, ""},
        {std::string("[Help(\"/a|TRUE|x\")]") + '\0' + '\0', false, "", false, ""},
        {"[Help(\"/a|TRUE|\xc3\")]", false, "", false, ""},
        {"[Help(\"" + std::string(70000, 'a') + "|TRUE|x\")]", false, "", false, ""},
        {"", false, "", false, ""},
    };
    for (const auto& r : rows) {
        const std::optional<HelpCommand> c = ParseHelpCommand(r.bytes);
        // The message is cut to 60 bytes because one row is 70000 characters long. A refused row
        // has no fields to compare, so the loop goes on to the next.
        ASSERT_EQ(c.has_value(), r.ok) << r.bytes.substr(0, 60);
        if (!c)
            continue;
        EXPECT_EQ(c->infobase, r.infobase);
        EXPECT_EQ(c->bFlag, r.flag);
        EXPECT_EQ(c->request, r.request);
    }
}

TEST(ReaderCommand, AnInfobaseIsAnAbsolutePathOrABareNameBesideTheReader) {
    // A bare name is appended to the reader's folder, which is passed with its slash at the end. A
    // relative path with a folder in it, ".." and the empty name give no path at all, so such a
    // name cannot lead out of that folder.
    const struct {
        const char* infobase;
        std::optional<std::string> path;
    } rows[] = {{"/srv/Help.NFL", "/srv/Help.NFL"},
                {"VelmorHlp.NFO", "/opt/velmor/VelmorHlp.NFO"},
                {"sub/Help.NFL", std::nullopt},
                {"..", std::nullopt},
                {"", std::nullopt}};
    for (const auto& r : rows)
        EXPECT_EQ(ResolveInfobase(r.infobase, "/opt/velmor/"), r.path) << r.infobase;
}

// Gives each test a shown window and an infobase of three topics, two in English and one in
// German. Members are built in the order they are declared: the application before any widget, the
// isolated folders before the window, and m_dir before m_window, which takes its path. Moving
// m_window up would break that.
class ReaderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApp();
        ASSERT_EQ(RM_Initialize(RM_INTERFACE_VERSION), RM_OK);
        // Holds two links, the second to a device path, and raw HTML that would load a file if it
        // were taken as markup.
        const std::string start = "# Start\nSee [Second](second), then [zero](/dev/zero).\n\n"
                                  "<img src=\"file:///dev/zero\"> & <b>bold?</b>\n";
        const std::string second = "# Second\n## Part\n- press `Ctrl+C`\nfind-me here\n";
        const std::string anfang = "# Anfang\nText.\n";
        // The entries hold pointers and lengths into the strings above, not copies, so those
        // strings must live until the infobase has been created.
        const std::vector<RMXCONTENTENTRYA> entries = {{"en/start", start.data(), start.size()},
                                                       {"en/second", second.data(), second.size()},
                                                       {"de/anfang", anfang.data(), anfang.size()}};
        m_path = m_dir / "Help.NFL";
        ASSERT_EQ(RMX_CreateInfobaseContentA(m_path.c_str(), "Help", "pw", entries.data(), entries.size()), RM_OK);
        m_window.show();
    }
    void TearDown() override { RM_Terminate(); }

    // An empty path means the fixture's own infobase. The assertion leaves only this helper, so a
    // test goes on after a failed Show.
    void Show(const std::string& request, const std::string& path = "") {
        ASSERT_TRUE(m_window.ShowRequest({path.empty() ? m_path : path, false, request}));
    }
    QString Text() const { return m_window.Browser()->toPlainText(); }
    // The user moves to the n-th link of the page with Tab and follows it with Return.
    void FollowLink(int n) {
        m_window.Browser()->setFocus();
        // Ctrl+Home puts the caret at the start of the page, so that n counts from the first link.
        // On the start topic FollowLink(2) is Home, Tab, Tab, Return and lands on "zero".
        QTest::keyClick(m_window.Browser(), Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < n; ++i)
            QTest::keyClick(m_window.Browser(), Qt::Key_Tab);
        QTest::keyClick(m_window.Browser(), Qt::Key_Return);
    }

    struct AppFirst {
        AppFirst() { EnsureApp(); }
    } m_app; // the window below needs the application
    test_env::IsolatedXdg m_xdg;
    TempDir m_dir;
    std::string m_path;
    ReaderWindow m_window{m_dir.path()};
};

TEST_F(ReaderWindowTest, TheWindowOpensWhollyOnItsScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect avail = screen->availableGeometry();
    // geometry() leaves out the window's frame. This is why the height is held to four fifths of
    // the available area below: on 1000 pixels at most 800, with the rest free for the frame.
    const QRect placed = m_window.geometry();
    EXPECT_TRUE(avail.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                        << placed.height() << " on " << avail.width() << "x" << avail.height();
    // Room is left for the window's frame, and the window sits in the screen's middle.
    EXPECT_LE(placed.height(), avail.height() * 4 / 5);
    // One pixel is allowed because the centres are whole numbers, and an odd difference in size
    // cannot be halved exactly.
    EXPECT_LE(std::abs(placed.center().y() - avail.center().y()), 1);
    EXPECT_LE(std::abs(placed.center().x() - avail.center().x()), 1);
}

TEST_F(ReaderWindowTest, TopicsLinkToEachOtherWithBackAndForward) {
    Show("en/start");
    EXPECT_EQ(m_window.windowTitle(), "Velmor Help");
    EXPECT_EQ(m_window.CurrentKey(), "en/start");
    // Everything of the file is text: nothing of it became markup or was loaded.
    EXPECT_TRUE(Text().contains("<img src=\"file:///dev/zero\"> & <b>bold?</b>")) << Text().toStdString();
    EXPECT_FALSE(m_window.BackAction()->isEnabled());

    // From here on the history holds two topics, so back and forward can each be followed to its
    // end: at the last topic the forward action must be disabled again.
    FollowLink(1);
    EXPECT_EQ(m_window.CurrentKey(), "en/second");
    EXPECT_TRUE(Text().contains("Ctrl+C"));
    m_window.BackAction()->trigger();
    EXPECT_EQ(m_window.CurrentKey(), "en/start");
    EXPECT_TRUE(m_window.ForwardAction()->isEnabled());
    m_window.ForwardAction()->trigger();
    EXPECT_EQ(m_window.CurrentKey(), "en/second");
    EXPECT_FALSE(m_window.ForwardAction()->isEnabled());

    // A link that names a device is only a topic name that does not exist.
    m_window.BackAction()->trigger();
    // The page stays where it was and the note names the missing target. Nothing is opened, though
    // /dev/zero exists as a file.
    FollowLink(2);
    EXPECT_EQ(m_window.CurrentKey(), "en/start");
    EXPECT_TRUE(m_window.CurrentNote().contains("/dev/zero"));
}

TEST_F(ReaderWindowTest, AnUnknownTopicShowsTheContentsOfItsLanguageWithANote) {
    // The part before the slash chooses the language, and with it the fallback topic, the label of
    // the first tab and the number of entries in the contents. "xx" names no known language and
    // falls back to English.
    const struct {
        const char* request;
        const char* shown;
        const char* contentsTab;
        int contents;
    } rows[] = {{"en/nothing", "en/start", "Contents", 2},
                {"de/nichts", "de/anfang", "Inhalt", 1},
                {"de/anfang", "de/anfang", "Inhalt", 1},
                {"xx", "en/start", "Contents", 2}};
    for (const auto& r : rows) {
        Show(r.request);
        EXPECT_EQ(m_window.CurrentKey(), r.shown) << r.request;
        // The note must name the request exactly when another topic is shown. For "de/anfang" both
        // sides are false: the topic exists, and no note mentions it.
        EXPECT_EQ(m_window.CurrentNote().contains(r.request), m_window.CurrentKey() != r.request) << r.request;
        EXPECT_EQ(m_window.ContentsList()->count(), r.contents) << r.request;
        auto* tabs = m_window.findChild<QTabWidget*>();
        EXPECT_EQ(tabs->tabText(0), r.contentsTab) << r.request;
    }
}

TEST_F(ReaderWindowTest, TheContentsAndTheSearchOpenTopics) {
    Show("en/start");
    ASSERT_EQ(m_window.ContentsList()->count(), 2);
    EXPECT_EQ(m_window.ContentsList()->item(1)->text(), "Second");
    // Typed in capitals while the topic has "find-me", so the search has to ignore case. The
    // phrase stands in the body of one topic and in no title.
    QTest::keyClicks(m_window.SearchEdit(), "FIND-ME");
    ASSERT_EQ(m_window.SearchResults()->count(), 1);
    // Return in the search field opens the hit without the focus having to move to the result
    // list.
    QTest::keyClick(m_window.SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(m_window.CurrentKey(), "en/second");
    m_window.SearchEdit()->clear();
    QTest::keyClicks(m_window.SearchEdit(), "anfang"); // another language's topic is not found
    EXPECT_EQ(m_window.SearchResults()->count(), 0);
    for (QWidget* w : {static_cast<QWidget*>(m_window.Browser()), static_cast<QWidget*>(m_window.ContentsList()),
                       static_cast<QWidget*>(m_window.SearchEdit()), static_cast<QWidget*>(m_window.SearchResults())})
        EXPECT_FALSE(w->accessibleName().isEmpty());
}

namespace {
// The hook is a plain function that cannot capture anything, so what it hears is kept here. Clear
// it before each stretch to be checked.
std::vector<std::string> s_focusHeard;
void HearFocus(QAccessibleEvent* event) {
    // Other kinds of events are dropped. Each entry is the role's number, a space and the object's
    // name, which lets one comparison check what took the focus and in which order.
    if (event->type() == QAccessible::Focus)
        s_focusHeard.push_back(std::to_string(event->accessibleInterface()->role()) + " " +
                               event->accessibleInterface()->text(QAccessible::Name).toStdString());
}
} // namespace

TEST_F(ReaderWindowTest, TheTopicIsADocumentNamedByItsTitleWithItsLinksAsChildren) {
    // Qt shows a plain read-only browser as a label, read in one piece.
    QTextBrowser plain;
    // Shows that the role checked below comes from the topic browser's own interface, not from
    // Qt's.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&plain)->role(), QAccessible::StaticText);

    Show("en/start");
    EXPECT_EQ(m_window.focusWidget(), m_window.Browser()); // the window opens with the topic to read
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(m_window.Browser());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->role(), QAccessible::Document);
    EXPECT_EQ(page->text(QAccessible::Name), "Start");
    const QAccessible::State state = page->state();
    EXPECT_TRUE(state.readOnly && state.multiLine && state.focusable && !state.editable);
    QAccessibleTextInterface* text = page->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), Text());
    std::vector<std::string> links;
    // A screen reader walks the tree in both directions, so parent, child and index must agree for
    // each link.
    for (int i = 0; i < page->childCount(); ++i) {
        QAccessibleInterface* link = page->child(i);
        links.push_back(std::to_string(link->role()) + " " + link->text(QAccessible::Name).toStdString());
        EXPECT_EQ(link->parent(), page);
        EXPECT_EQ(page->indexOfChild(link), i);
    }
    const std::string link = std::to_string(QAccessible::Link) + " ";
    EXPECT_EQ(links, (std::vector<std::string>{link + "Second", link + "zero"}));

    // A link pressed by a screen reader is followed; the new page is a new object with the new topic's title
    // and links, and takes the focus.
    m_window.activateWindow();
    // The focus events that are counted below need an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    m_window.Browser()->setFocus();
    // The id is noted now because the page is replaced when another topic is shown. The page
    // pointer must be fetched again after that, as is done below.
    const QAccessible::Id before = QAccessible::uniqueId(page);
    s_focusHeard.clear();
    SetTopicAccessibilityEventHook(&HearFocus);
    page->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press may take effect only once the event loop runs, so the test waits for the new topic
    // instead of expecting it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window.CurrentKey() == "en/second"; }));
    SetTopicAccessibilityEventHook(nullptr);
    page = QAccessible::queryAccessibleInterface(m_window.Browser());
    EXPECT_NE(QAccessible::uniqueId(page), before);
    EXPECT_EQ(page->text(QAccessible::Name), "Second");
    EXPECT_EQ(page->childCount(), 0);
    // Exactly one entry: the new page is announced once, and no link before it.
    EXPECT_EQ(s_focusHeard, std::vector<std::string>{std::to_string(QAccessible::Document) + " Second"});
    // By the keyboard: the link takes the focus, then the page it leads to, once.
    m_window.BackAction()->trigger();
    s_focusHeard.clear();
    // Installed only after Back has run, so that the focus events of going back are not counted
    // with those of the link.
    SetTopicAccessibilityEventHook(&HearFocus);
    FollowLink(1);
    SetTopicAccessibilityEventHook(nullptr);
    EXPECT_EQ(s_focusHeard, (std::vector<std::string>{std::to_string(QAccessible::Link) + " Second",
                                                      std::to_string(QAccessible::Document) + " Second"}));
    // The name follows the topic that is shown, not the one asked for: this request falls back to
    // "Anfang".
    Show("de/nichts");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(m_window.Browser())->text(QAccessible::Name), "Anfang");
}

TEST(TopicPane, IsReadByTheLinesAsShownTheWordsAndTheLinksTheCaretMovesTo) {
    EnsureApp();
    TopicBrowser browser;
    browser.setAccessibleName("Title");
    // Narrow enough to wrap the long paragraph over several lines, without which a line and a
    // paragraph would be the same text.
    browser.resize(240, 500);
    QString paragraph;
    for (int i = 0; i < 12; ++i)
        paragraph += QStringLiteral("Some words of prose %1 ").arg(i);
    browser.ShowTopicHtml("<h1>Title</h1><p>" + paragraph +
                          "<a href=\"first\">first <b>link</b></a> and <a href=\"second\">second</a>.</p><p>End.</p>");
    browser.show();
    browser.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));
    browser.setFocus();
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&browser)->textInterface();
    ASSERT_NE(text, nullptr);

    // Down goes to the paragraph's first line as shown: a part of the paragraph, not all of it.
    QTest::keyClick(&browser, Qt::Key_Down);
    int start = 0;
    int end = 0;
    const QString whole = text->textAtOffset(text->cursorPosition(), QAccessible::ParagraphBoundary, &start, &end);
    // Kept apart because the following calls overwrite end with the end of a line.
    const int paragraphEnd = end;
    ASSERT_TRUE(whole.startsWith("Some words of prose 0")) << whole.toStdString();
    QString line = text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end);
    EXPECT_TRUE(whole.startsWith(line) && line.size() < whole.size()) << line.toStdString();
    // Line after line the paragraph whole, and Down moves the caret onto the next of them.
    QString joined = line;
    while (end < paragraphEnd) {
        QTest::keyClick(&browser, Qt::Key_Down);
        // The line after the one that holds start is fetched, and start and end then move on to
        // it, so each round goes one line further. The caret has been moved by one Down as well
        // and must lie within the same range.
        line = text->textAfterOffset(start, QAccessible::LineBoundary, &start, &end);
        EXPECT_TRUE(start <= text->cursorPosition() && text->cursorPosition() < end) << line.toStdString();
        joined += line;
    }
    // Equal only if the lines follow one another without gap or overlap, including the spaces at
    // which the text wraps.
    EXPECT_EQ(joined, whole);
    const int prose = int(browser.toPlainText().indexOf("prose 3"));
    // A word runs to the start of the next one.
    EXPECT_EQ(text->textAtOffset(prose + 2, QAccessible::WordBoundary, &start, &end), "prose ");
    EXPECT_EQ(start, prose);
    EXPECT_EQ(text->textAfterOffset(prose, QAccessible::WordBoundary, &start, &end), "3 ");
    EXPECT_EQ(text->textBeforeOffset(prose, QAccessible::WordBoundary, &start, &end), "of ");
    EXPECT_EQ(text->textAtOffset(prose, QAccessible::CharBoundary, &start, &end), "p");
    const int last = int(browser.toPlainText().indexOf("End."));
    // The last word has nothing after it, so neither a space nor a paragraph separator may be
    // added.
    EXPECT_EQ(text->textAtOffset(last, QAccessible::WordBoundary, &start, &end), "End.");
    EXPECT_EQ(text->textAtOffset(last, QAccessible::ParagraphBoundary, &start, &end), "End.");

    // Tab goes to each link, which takes the focus; a caret that leaves the link gives it back to the page.
    QTest::keyClick(&browser, Qt::Key_Home, Qt::ControlModifier);
    s_focusHeard.clear();
    SetTopicAccessibilityEventHook(&HearFocus);
    QTest::keyClick(&browser, Qt::Key_Tab);
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(&browser)->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), "first link");
    EXPECT_TRUE(focused->state().focused);
    QTest::keyClick(&browser, Qt::Key_Tab);
    // Moves the caret out of the second link, which hands the focus back to the page. That is the
    // third event in the list below.
    QTest::keyClick(&browser, Qt::Key_Right);
    SetTopicAccessibilityEventHook(nullptr);
    const std::string link = std::to_string(QAccessible::Link) + " ";
    // The bold part inside the first link does not split its name: it is heard as "first link".
    EXPECT_EQ(s_focusHeard, (std::vector<std::string>{link + "first link", link + "second",
                                                      std::to_string(QAccessible::Document) + " Title"}));
}

TEST_F(ReaderWindowTest, ALongTopicShowsItsFirstPartAtOnceAndTheRestFollowsAsOneWholePage) {
    std::string body = "# Long\n";
    // Long enough that the page cannot be shown in one go. Every 500th item is followed by a
    // heading and prose, twelve times in all, so that the joins between the parts meet more than
    // list items.
    for (int i = 0; i < 6000; ++i) {
        body += "- Item " + std::to_string(i) + " with [a link](second) and `Ctrl+" + std::to_string(i) + "`\n";
        if (i % 500 == 499)
            body += "\n## Part " + std::to_string(i) + "\nSome words & more <words> of prose.\nGoing on.\n\n";
    }
    body += "Last words [back](start).\n";
    const std::string path = m_dir / "Long.NFL";
    const std::string second = "# Second\nShort.\n";
    const std::vector<RMXCONTENTENTRYA> entries = {{"en/long", body.data(), body.size()},
                                                   {"en/second", second.data(), second.size()}};
    ASSERT_EQ(RMX_CreateInfobaseContentA(path.c_str(), "Long", "pw", entries.data(), entries.size()), RM_OK);
    const HelpTopic* topic = nullptr;
    // Two rounds with the same topic: the first waits until the page is complete and compares it,
    // the second leaves the loop while the rest is still pending, which sets up the switch to
    // another topic after it.
    for (const char* then : {"", "en/long"}) {
        SCOPED_TRACE(then);
        Show("en/long", path);
        // The first screen is there at once; the rest is still to come.
        ASSERT_TRUE(m_window.TopicPending());
        EXPECT_TRUE(Text().startsWith("Long\n\u2022  Item 0 with a link")) << Text().left(80).toStdString();
        EXPECT_FALSE(Text().contains("Last words"));
        if (*then)
            break;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_window.TopicPending(); }, 20000));
        topic = m_window.Book().Find("en/long");
        ASSERT_NE(topic, nullptr);
        QTextDocument whole;
        // The reference: the same topic set in one step, without being divided into parts.
        whole.setHtml(TopicHtml(*topic));
        EXPECT_EQ(Text(), whole.toPlainText());
        // Paragraph by paragraph the same markup as the topic set whole.
        const QStringList shown = m_window.Browser()->document()->toHtml().split(QLatin1Char('\n'));
        const QStringList expected = whole.toHtml().split(QLatin1Char('\n'));
        // Line by line, so that a failure points to the first difference instead of printing two
        // huge pages. The shorter list sets the limit, and the count is compared afterwards.
        for (qsizetype i = 0; i < std::min(shown.size(), expected.size()); ++i)
            ASSERT_EQ(shown[i].toStdString(), expected[i].toStdString()) << "line " << i;
        EXPECT_EQ(shown.size(), expected.size());
    }
    // Another topic asked for meanwhile: the long one's rest never lands on it.
    m_window.ShowTopic("en/second");
    EXPECT_FALSE(m_window.TopicPending());
    // Runs the event loop for a while, so that a leftover part of the long topic would have the
    // chance to arrive and be noticed.
    QTest::qWait(50);
    EXPECT_TRUE(Text().startsWith("Second")) << Text().left(80).toStdString();
    EXPECT_FALSE(Text().contains("Item"));
}

TEST_F(ReaderWindowTest, AnInfobaseThatCannotBeReadIsNamedInPlainText) {
    // The name itself contains markup. If the message were set as HTML, the tags would vanish from
    // the plain text and the path would not be found in it.
    test_env::WriteFile(m_dir / "<b>text</b>.nfl", "not an infobase");
    // Three kinds of failure: no file, a file with the wrong content, and a device whose data
    // never ends, which a read up to the end of file would never finish.
    const std::string rows[] = {m_dir / "missing.nfl", m_dir / "<b>text</b>.nfl", "/dev/zero"};
    for (const std::string& path : rows) {
        Show("en/start", path);
        EXPECT_TRUE(Text().contains(QString::fromStdString(path))) << Text().toStdString();
        EXPECT_EQ(m_window.ContentsList()->count(), 0);
    }
    Show("en/start"); // and a readable one afterwards
    EXPECT_EQ(m_window.CurrentKey(), "en/start");
}

TEST(ReaderRegistration, RegistersOnlyWhenNoExistingReaderIsNamed) {
    test_env::IsolatedXdg xdg;
    TempDir dir;
    test_env::WriteFile(dir / "other-reader", "");
    // Returns the default value of the reader's key. Without a key the buffer stays zeroed and the
    // result is empty.
    const auto value = [] {
        HKEY hKey = nullptr;
        char text[4096] = {};
        DWORD cb = sizeof text;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kReaderRegistryKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
            RegQueryValueExA(hKey, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &cb);
            RegCloseKey(hKey);
        }
        return std::string(text);
    };
    // Makes the key when it is missing and passes the NUL along with the text, as REG_SZ asks for.
    const auto set = [](const std::string& v) {
        HKEY hKey = nullptr;
        RegCreateKeyExA(HKEY_CLASSES_ROOT, kReaderRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr);
        RegSetValueExA(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()), DWORD(v.size() + 1));
        RegCloseKey(hKey);
    };
    const std::string self = "/opt/velmor/velmorhelp";
    // The result tells whether the reader was registered: true where the value is written, false
    // where another reader stays.
    EXPECT_TRUE(RegisterReader(self)); // no key yet
    EXPECT_EQ(value(), self);
    set(dir / "other-reader");
    EXPECT_FALSE(RegisterReader(self)); // another reader that exists stays
    EXPECT_EQ(value(), dir / "other-reader");
    set("\"" + (dir / "other-reader") + "\"");
    // The quotes are looked through: the value still names an existing file, so it stays.
    EXPECT_FALSE(RegisterReader(self));
    set(dir / "gone-reader");
    EXPECT_TRUE(RegisterReader(self)); // a reader that is gone is replaced
    EXPECT_EQ(value(), self);
    EXPECT_FALSE(RegisterReader("velmorhelp")); // never a bare name
}

// Markup that used to be read with a search to the line's end at every bracket or back quote, a long list
// and a long word: each shows its text as it stands, the list as bullets, and the word breakable.
TEST(ReaderMarkup, ListsBracketsAndLongWordsShowTheirTextAsItStands) {
    // The link row shows where a label starts: in "[[[ [a](b) ]" the first bracket opens it and
    // "](" ends it, which leaves "[[ [a" as the link's text and " ]" after it. In the back quote
    // row only the last two quotes pair, around the x, so 4998 of the 5000 remain. An indented
    // line after a list item continues it, joined by a space.
    const struct {
        const char* what;
        QString body;
        QString shown; // the text of the page after the title, without the places where a line may break
    } rows[] = {
        {"brackets that never close", QString(5000, QLatin1Char('[')), QString(5000, QLatin1Char('['))},
        {"back quotes that pair at the end only", QString(4999, QLatin1Char('`')) + QStringLiteral("x`"),
         QString(4998, QLatin1Char('`')) + QStringLiteral("x")},
        {"a link whose label holds brackets", QStringLiteral("[[[ [a](b) ]"), QStringLiteral("[[ [a ]")},
        {"list items", QStringLiteral("- one\n- two `F1`\n  more\nafter"),
         QStringLiteral("\u2022  one\n\u2022  two F1 more\nafter")},
    };
    for (const auto& r : rows) {
        HelpTopic topic{QStringLiteral("en/t"), QStringLiteral("en"), QStringLiteral("T"), r.body};
        QTextDocument document;
        document.setHtml(TopicHtml(topic));
        QString text = document.toPlainText();
        // Must be worked out before the zero-width spaces are removed, as they are the places
        // where a long word may break. With them, no more than 64 brackets may stand together;
        // without them the 5000 form one run again.
        const bool breakable = !text.contains(QString(65, QLatin1Char('[')));
        text.remove(QChar(0x200B));
        // The title comes first on a line of its own, hence the "T\n" before the expected text.
        EXPECT_EQ(text, QStringLiteral("T\n") + r.shown) << r.what;
        EXPECT_TRUE(breakable) << r.what;
    }
}
