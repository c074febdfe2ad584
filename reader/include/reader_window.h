// The reader's main window "Velmor Help": the topic as rich text with links between topics, back and
// forward, the contents of the infobase in the topic's language and a search over its topics.
#pragma once

#include <QMainWindow>
#include <QTextBrowser>
#include <string>
#include <vector>

#include "help_book.h"
#include "help_command.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTimer;

// A link of the page: the characters it covers and where it leads.
struct TopicLink {
    int start;
    int end;
    QString href;
};

// A browser that loads nothing by itself: no files, no network, no images. Links are the window's business.
// The keyboard moves a caret through the page (which screen readers follow) and Tab from link to link.
class TopicBrowser : public QTextBrowser {
public:
    explicit TopicBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;

    // Shows a topic's HTML (a row of paragraphs and headings, as TopicHtml makes it). A long topic shows its
    // first part at once and takes the rest from the event loop a part at a time, so that its first screen is
    // painted and takes input at once whatever the topic's length; the page is then the same as set whole.
    void ShowTopicHtml(QString html);
    // True while a long topic's later parts are still to come.
    bool TopicPending() const { return m_pendingPos < m_pendingHtml.size(); }
    // Adds the rest of the topic now.
    void FinishTopic();

    // The page's links in the order of the text; the generation changes whenever the page does.
    const std::vector<TopicLink>& Links() const;
    quint64 LinksGeneration() const { return m_generation; }
    // The link that covers the character at position, or -1.
    int LinkAt(int position) const;
    // The link the keyboard is on (Tab selects a link whole), or -1.
    int CurrentLink() const;

protected:
    // Tab to a link and the keys that leave one move the text cursor without a signal of the browser's.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddNextPart();
    void ForgetPending();
    void NoteCaret();

    QString m_pendingHtml;
    qsizetype m_pendingPos = 0;
    QTimer* m_feeder = nullptr;
    quint64 m_generation = 1;
    mutable quint64 m_linksOf = 0;
    mutable std::vector<TopicLink> m_links;
    int m_caretLink = -1;
};

class ReaderWindow : public QMainWindow {
public:
    // settingsKey: the key under the current user where the last topic is kept (empty: none).
    explicit ReaderWindow(std::string readerDir, std::string settingsKey = {}, QWidget* parent = nullptr);

    // Shows what a command asks for; false when the command names no usable infobase.
    bool ShowRequest(const HelpCommand& command);
    // Shows a topic of the current infobase (an unknown one: the start page with a note).
    void ShowTopic(const QString& key);
    void Back();
    void Forward();

    const QString& CurrentKey() const { return m_currentKey; }
    const QString& CurrentNote() const { return m_currentNote; }
    const HelpBook& Book() const { return m_book; }
    TopicBrowser* Browser() const { return m_browser; }
    QListWidget* ContentsList() const { return m_contents; }
    QLineEdit* SearchEdit() const { return m_search; }
    QListWidget* SearchResults() const { return m_results; }
    QAction* BackAction() const { return m_back; }
    QAction* ForwardAction() const { return m_forward; }
    bool TopicPending() const { return m_browser->TopicPending(); }

private:
    struct Place {
        std::string path;
        QString key;
    };
    bool OpenBook(const std::string& path);
    void Display(const QString& key, bool record);
    void ShowProblem(const QString& text);
    void ApplyLanguage(const QString& language);
    void FillContents();
    void RunSearch();
    void OpenListItem(QListWidgetItem* item);
    void UpdateActions();
    void Remember();

    std::string m_readerDir;
    std::string m_settingsKey;
    HelpBook m_book;
    bool m_bookLoaded = false;
    QString m_language;
    QString m_currentKey;
    QString m_currentNote;
    std::vector<Place> m_history;
    size_t m_historyPos = 0;

    TopicBrowser* m_browser = nullptr;
    QTabWidget* m_tabs = nullptr;
    QListWidget* m_contents = nullptr;
    QLineEdit* m_search = nullptr;
    QListWidget* m_results = nullptr;
    QLabel* m_searchLabel = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
};
