#include "reader_window.h"

#include <QAccessible>
#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "registry.h"
#include "topic_accessible.h"

namespace {

// The window's own texts in the languages of the topics; English for any other.
struct ChromeTexts {
    const char* language;
    const char* back;
    const char* forward;
    const char* contents;
    const char* search;
    const char* searchLabel;
    const char* results;
    const char* topic;
    const char* notFound;   // %1: the topic asked for
    const char* unreadable; // %1: the infobase, %2: why
};
const ChromeTexts kChrome[] = {
    {"en", "Back", "Forward", "Contents", "Search", "Search for:", "Topics found", "Topic",
     "The topic \"%1\" is not in this help; the contents are shown instead.",
     "The help infobase %1 could not be shown.\n\n%2"},
    {"de", "Zurück", "Vorwärts", "Inhalt", "Suchen", "Suchen nach:", "Gefundene Themen", "Thema",
     "Das Thema \"%1\" gibt es in dieser Hilfe nicht; stattdessen wird der Inhalt gezeigt.",
     "Die Hilfe-Infobase %1 kann nicht gezeigt werden.\n\n%2"},
};

const ChromeTexts& ChromeOf(const QString& language) {
    for (const ChromeTexts& c : kChrome)
        if (language == QLatin1String(c.language))
            return c;
    return kChrome[0];
}

constexpr int kKeyRole = Qt::UserRole;

// A topic's HTML goes into the browser in parts of about this many characters.
constexpr qsizetype kPartSize = 128 * 1024;

// The end of the first paragraph or heading that closes at or after at (the topic's HTML is a row of them,
// none inside another, and its text is escaped); the end of the HTML when none does.
qsizetype BlockEndFrom(const QString& html, qsizetype at) {
    if (at >= html.size())
        return html.size();
    const qsizetype p = html.indexOf(QLatin1String("</p>"), at);
    const qsizetype h = html.indexOf(QLatin1String("</h2>"), at);
    if (p < 0 && h < 0)
        return html.size();
    if (h < 0 || (p >= 0 && p < h))
        return p + 4;
    return h + 5;
}

// The reader's place on the screen it opens on (the one under the pointer, where the user asked for help):
// its usual size, at most four fifths of the screen so that its frame fits too, in the screen's middle.
QRect PlaceOnItsScreen() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect placed(0, 0, 860, 600);
    if (!screen)
        return placed;
    const QRect avail = screen->availableGeometry();
    placed.setSize(placed.size().boundedTo(avail.size() * 4 / 5));
    placed.moveCenter(avail.center());
    return placed;
}

// A list of topics. Qt's list tells screen readers that the focus is on its current row whenever that row
// changes, focused or not: the window marks the topic shown in the contents while the topic has the focus, and
// the screen reader would leave the topic for the list. Only a list that has the focus says so.
class TopicList : public QListWidget {
protected:
    // The list that takes the focus says so of its current row too, after Qt has told of the list's focus.
    void focusInEvent(QFocusEvent* event) override {
        QListWidget::focusInEvent(event);
        QTimer::singleShot(0, this, [this]() {
            if (!hasFocus() || !currentIndex().isValid() || !QAccessible::isActive())
                return;
            QAccessibleEvent row(this, QAccessible::Focus);
            row.setChild(currentRow());
            QAccessible::updateAccessibility(&row);
        });
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        if (hasFocus())
            QListWidget::currentChanged(current, previous);
        else
            QAbstractItemView::currentChanged(current, previous);
    }
};

// Qt's line edit selects its text on taking the focus by Tab before it tells screen readers of the focus, and a
// screen reader follows the caret into the edit without reading it (a second focus event is read as the focus
// taken away): this one selects its text after the focus is told.
class SearchLine : public QLineEdit {
protected:
    void focusInEvent(QFocusEvent* event) override {
        const Qt::FocusReason reason = event->reason();
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            QTimer::singleShot(0, this, [this]() {
                if (hasFocus())
                    selectAll();
            });
    }
};

} // namespace

TopicBrowser::TopicBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // A word longer than the line breaks anywhere: looking for a word boundary that never comes costs the
    // square of the word's length.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The arrow keys move a caret through the text, so that the reader can be followed line by line and word
    // by word; Tab still goes from link to link and Return follows the link.
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    InstallTopicAccessibility();
    connect(document(), &QTextDocument::contentsChanged, this, [this]() { ++m_generation; });
    connect(this, &QTextEdit::cursorPositionChanged, this, &TopicBrowser::NoteCaret);
    connect(this, &QTextEdit::selectionChanged, this, &TopicBrowser::NoteCaret);
}

// Gives an empty answer to each request, so images, style sheets and files named in a topic's HTML
// are not loaded.
QVariant TopicBrowser::loadResource(int, const QUrl&) {
    return QVariant();
}

void TopicBrowser::ShowTopicHtml(QString html) {
    if (!m_feeder) {
        m_feeder = new QTimer(this);
        m_feeder->setInterval(0);
        connect(m_feeder, &QTimer::timeout, this, &TopicBrowser::AddNextPart);
    }
    ForgetPending();
    m_pendingHtml = std::move(html);
    m_pendingPos = BlockEndFrom(m_pendingHtml, kPartSize);
    // A new page takes the focus from the link that led to it, or from the page before: once, for a screen
    // reader reads a focus given twice as a focus taken away, and before the caret moves onto its text, or the
    // screen reader follows the caret into the page without reading it.
    RenewTopicAccessible(this);
    m_caretLink = -1;
    if (hasFocus())
        SendTopicLinkFocus(this, -1);
    setHtml(m_pendingHtml.left(m_pendingPos));
    // Later parts are added to the page, not to an undo history.
    document()->setUndoRedoEnabled(false);
    if (TopicPending())
        m_feeder->start();
    else
        ForgetPending();
}

void TopicBrowser::AddNextPart() {
    if (!TopicPending())
        return ForgetPending();
    const qsizetype end = BlockEndFrom(m_pendingHtml, m_pendingPos + kPartSize);
    const QString part = m_pendingHtml.mid(m_pendingPos, end - m_pendingPos);
    // The part follows the last paragraph shown; neither the view nor the reader's place in it moves. The first
    // block of inserted HTML joins the block at the cursor and keeps that block's look: the new block takes
    // the look of the part's first paragraph, read on its own.
    QTextDocument first;
    first.setHtml(part.left(BlockEndFrom(part, 0)));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock(first.firstBlock().blockFormat(), first.firstBlock().charFormat());
    cursor.insertHtml(part);
    m_pendingPos = end;
    if (!TopicPending())
        ForgetPending();
}

void TopicBrowser::FinishTopic() {
    while (TopicPending())
        AddNextPart();
}

const std::vector<TopicLink>& TopicBrowser::Links() const {
    if (m_linksOf == m_generation)
        return m_links;
    m_links.clear();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!fragment.isValid() || !format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            const int start = fragment.position();
            const int end = start + fragment.length();
            // A link whose text changes its look is one link of several fragments.
            if (!m_links.empty() && m_links.back().end == start && m_links.back().href == format.anchorHref())
                m_links.back().end = end;
            else
                m_links.push_back({start, end, format.anchorHref()});
        }
    m_linksOf = m_generation;
    return m_links;
}

int TopicBrowser::LinkAt(int position) const {
    const std::vector<TopicLink>& links = Links();
    const auto it = std::upper_bound(links.begin(), links.end(), position,
                                     [](int at, const TopicLink& link) { return at < link.end; });
    return it != links.end() && it->start <= position ? int(it - links.begin()) : -1;
}

int TopicBrowser::CurrentLink() const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return -1;
    const int index = LinkAt(cursor.selectionStart());
    return index >= 0 && Links()[size_t(index)].end == cursor.selectionEnd() ? index : -1;
}

bool TopicBrowser::focusNextPrevChild(bool next) {
    const bool moved = QTextBrowser::focusNextPrevChild(next);
    NoteCaret();
    return moved;
}

void TopicBrowser::keyPressEvent(QKeyEvent* event) {
    QTextBrowser::keyPressEvent(event);
    NoteCaret();
}

// Tab onto a link gives that link the focus; a caret that leaves it gives the focus back to the page.
void TopicBrowser::NoteCaret() {
    const int link = CurrentLink();
    if (link == m_caretLink)
        return;
    m_caretLink = link;
    if (hasFocus())
        SendTopicLinkFocus(this, link);
}

void TopicBrowser::ForgetPending() {
    if (m_feeder)
        m_feeder->stop();
    m_pendingHtml.clear();
    m_pendingPos = 0;
}

ReaderWindow::ReaderWindow(std::string readerDir, std::string settingsKey, QWidget* parent)
    : QMainWindow(parent), m_readerDir(std::move(readerDir)), m_settingsKey(std::move(settingsKey)) {
    setWindowTitle(QStringLiteral("Velmor Help"));
    setGeometry(PlaceOnItsScreen());

    QToolBar* bar = addToolBar(QString());
    bar->setObjectName(QStringLiteral("navigation"));
    bar->setMovable(false);
    m_back = bar->addAction(QString(), this, &ReaderWindow::Back);
    m_back->setShortcut(QKeySequence::Back);
    m_forward = bar->addAction(QString(), this, &ReaderWindow::Forward);
    m_forward->setShortcut(QKeySequence::Forward);

    m_tabs = new QTabWidget;
    m_contents = new TopicList;
    m_tabs->addTab(m_contents, QString());
    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    m_searchLabel = new QLabel;
    m_search = new SearchLine;
    m_searchLabel->setBuddy(m_search);
    m_results = new TopicList;
    searchLayout->addWidget(m_searchLabel);
    searchLayout->addWidget(m_search);
    searchLayout->addWidget(m_results);
    m_tabs->addTab(searchPage, QString());

    m_browser = new TopicBrowser;
    auto* split = new QSplitter;
    split->addWidget(m_tabs);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 3);
    split->setSizes({240, 620});
    setCentralWidget(split);
    // The window opens with the topic to read.
    m_browser->setFocus();

    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QString key = TopicKeyOfLink(url.toString(QUrl::FullyEncoded));
        if (!key.isEmpty())
            ShowTopic(key);
    });
    connect(m_contents, &QListWidget::itemActivated, this, &ReaderWindow::OpenListItem);
    connect(m_contents, &QListWidget::itemClicked, this, &ReaderWindow::OpenListItem);
    connect(m_results, &QListWidget::itemActivated, this, &ReaderWindow::OpenListItem);
    connect(m_results, &QListWidget::itemClicked, this, &ReaderWindow::OpenListItem);
    connect(m_search, &QLineEdit::textChanged, this, &ReaderWindow::RunSearch);
    connect(m_search, &QLineEdit::returnPressed, this, [this]() {
        if (m_results->count() > 0)
            OpenListItem(m_results->item(0));
    });
    ApplyLanguage(QStringLiteral("en"));
    UpdateActions();
}

// False only when the infobase cannot be resolved. A book that resolves but fails to load still
// counts as handled, because the window then shows the reason.
bool ReaderWindow::ShowRequest(const HelpCommand& command) {
    const std::optional<std::string> path = ResolveInfobase(command.infobase, m_readerDir);
    if (!path)
        return false;
    const QString key = QString::fromUtf8(command.request.c_str());
    if (!OpenBook(*path)) {
        m_currentKey = key;
        Remember();
    } else {
        Display(key, true);
    }
    if (command.bFlag) {
        show();
        // showNormal would also undo a maximised window, so it is kept for a minimised one.
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    }
    return true;
}

bool ReaderWindow::OpenBook(const std::string& path) {
    QString error;
    m_bookLoaded = m_book.Load(path, error);
    if (!m_bookLoaded) {
        m_currentNote.clear();
        // The two-argument arg fills both places in one pass, so a path that contains "%2" is not
        // filled in again.
        ShowProblem(QString::fromUtf8(ChromeOf(m_language).unreadable).arg(QString::fromUtf8(path.c_str()), error));
    }
    // After a failed load these only clear the two lists, so no topic of the previous book can be
    // picked.
    FillContents();
    RunSearch();
    return m_bookLoaded;
}

void ReaderWindow::ShowProblem(const QString& text) {
    m_browser->setAccessibleName(QString::fromUtf8(ChromeOf(m_language).topic));
    m_browser->ShowTopicHtml(QString());
    m_browser->setPlainText(text);
}

void ReaderWindow::ShowTopic(const QString& key) {
    if (m_bookLoaded)
        Display(key, true);
}

void ReaderWindow::Display(const QString& key, bool record) {
    const HelpTopic* topic = m_book.Find(key);
    QString note;
    if (!topic) {
        QString language = LanguageOf(key);
        topic = m_book.StartOf(language);
        note = QString::fromUtf8(ChromeOf(language.isEmpty() && topic ? topic->language : language).notFound).arg(key);
    }
    if (!topic) {
        ShowProblem(QString::fromUtf8(ChromeOf(m_language).unreadable)
                        .arg(QString::fromUtf8(m_book.Path().c_str()), QStringLiteral("No topics.")));
        return;
    }
    m_currentKey = topic->key;
    m_currentNote = note;
    if (topic->language != m_language) {
        ApplyLanguage(topic->language);
        FillContents();
        RunSearch();
    }
    // The page is named by its topic's title, before a screen reader hears of the new page.
    m_browser->setAccessibleName(topic->title);
    m_browser->ShowTopicHtml(TopicHtml(*topic, note));
    for (int i = 0; i < m_contents->count(); ++i)
        if (m_contents->item(i)->data(kKeyRole).toString() == topic->key)
            m_contents->setCurrentRow(i);
    if (record) {
        if (m_historyPos < m_history.size())
            m_history.resize(m_historyPos + 1);
        if (m_history.empty() || m_history.back().key != topic->key || m_history.back().path != m_book.Path())
            m_history.push_back({m_book.Path(), topic->key});
        m_historyPos = m_history.size() - 1;
    }
    UpdateActions();
    Remember();
}

void ReaderWindow::Back() {
    if (m_historyPos == 0 || m_history.empty())
        return;
    // The position moves before the load, so after a failure the arrows match the place whose
    // error is shown.
    --m_historyPos;
    const Place& p = m_history[m_historyPos];
    if (p.path != m_book.Path() && !OpenBook(p.path))
        return UpdateActions();
    // Passing false keeps the history untouched while p still refers into it.
    Display(p.key, false);
}

void ReaderWindow::Forward() {
    if (m_historyPos + 1 >= m_history.size())
        return;
    ++m_historyPos;
    const Place& p = m_history[m_historyPos];
    if (p.path != m_book.Path() && !OpenBook(p.path))
        return UpdateActions();
    Display(p.key, false);
}

void ReaderWindow::ApplyLanguage(const QString& language) {
    m_language = language;
    const ChromeTexts& c = ChromeOf(language);
    m_back->setText(QString::fromUtf8(c.back));
    m_forward->setText(QString::fromUtf8(c.forward));
    m_tabs->setTabText(0, QString::fromUtf8(c.contents));
    m_tabs->setTabText(1, QString::fromUtf8(c.search));
    m_searchLabel->setText(QString::fromUtf8(c.searchLabel));
    m_contents->setAccessibleName(QString::fromUtf8(c.contents));
    m_search->setAccessibleName(QString::fromUtf8(c.search));
    m_results->setAccessibleName(QString::fromUtf8(c.results));
    m_browser->setAccessibleName(QString::fromUtf8(c.topic));
    m_tabs->setAccessibleName(QString::fromUtf8(c.contents));
}

void ReaderWindow::FillContents() {
    m_contents->clear();
    if (!m_bookLoaded)
        return;
    for (const HelpTopic& t : m_book.Topics()) {
        if (t.language != m_language)
            continue;
        auto* item = new QListWidgetItem(t.title, m_contents);
        item->setData(kKeyRole, t.key);
    }
}

// Runs on each change of the search text, and again after a new book or language so that the
// results match.
void ReaderWindow::RunSearch() {
    m_results->clear();
    if (!m_bookLoaded)
        return;
    for (const HelpTopic* t : m_book.Search(m_language, m_search->text())) {
        auto* item = new QListWidgetItem(t->title, m_results);
        item->setData(kKeyRole, t->key);
    }
}

void ReaderWindow::OpenListItem(QListWidgetItem* item) {
    if (item && item->data(kKeyRole).toString() != m_currentKey)
        ShowTopic(item->data(kKeyRole).toString());
}

void ReaderWindow::UpdateActions() {
    m_back->setEnabled(m_historyPos > 0 && !m_history.empty());
    m_forward->setEnabled(m_historyPos + 1 < m_history.size());
}

void ReaderWindow::Remember() {
    // Without a settings key there is no place to save to, so nothing is written.
    if (m_settingsKey.empty())
        return;
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, m_settingsKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return;
    const QByteArray key = m_currentKey.toUtf8();
    // The sizes of both values count the terminating zero, as REG_SZ expects.
    RegSetValueExA(hKey, "LastInfobase", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_book.Path().c_str()),
                   DWORD(m_book.Path().size() + 1));
    RegSetValueExA(hKey, "LastTopic", 0, REG_SZ, reinterpret_cast<const BYTE*>(key.constData()), DWORD(key.size() + 1));
    RegCloseKey(hKey);
}
