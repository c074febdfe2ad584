// The topic pane as a screen reader meets it. Qt shows a read-only text browser as a static label whose text
// is read in one piece; a help topic is a document that a reader moves through with the arrow keys: its caret
// and text by characters, words, the lines as laid out on the screen and paragraphs, its name the topic's
// title, and each link a child of its own that takes the focus when Tab moves to it.
#include "topic_accessible.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <vector>

#include "reader_window.h"

namespace {

// Each replacement swaps one character for one, so the text keeps its length and offsets into it
// still match positions in the document.
QString PlainOf(QString text) {
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

// Both positions must lie within the document, because QTextCursor ignores a position outside it.
// The text interface clamps its offsets before it calls this.
QString TextBetween(const TopicBrowser* browser, int start, int end) {
    QTextCursor cursor(browser->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return PlainOf(cursor.selectedText());
}

// Where a range of the page is on the screen.
QRect ScreenRectOf(const TopicBrowser* browser, int start, int end) {
    // The rectangle is built from the carets at both ends. If they share a line and the end lies
    // to the right, the two are joined. An empty range or one that wraps gets the caret at its
    // start, widened by half its height: a caret 16 pixels high gains 8 pixels, which leaves
    // something visible to point at.
    QTextCursor cursor(browser->document());
    cursor.setPosition(start);
    const QRect first = browser->cursorRect(cursor);
    cursor.setPosition(end);
    const QRect last = browser->cursorRect(cursor);
    QRect r = first.top() == last.top() && last.left() > first.left() ? first.united(last)
                                                                      : first.adjusted(0, 0, first.height() / 2, 0);
    return QRect(browser->viewport()->mapToGlobal(r.topLeft()), r.size());
}

// One link of the page, known only by its index in the browser's list and the generation of that
// list. A client may hold on to this object after another topic is shown, so what depends on the
// link checks isValid() first and otherwise answers empty or invalid.
class TopicLinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TopicLinkAccessible(TopicBrowser* browser, int index, quint64 generation)
        : m_browser(browser), m_index(index), m_generation(generation) {}

    bool isValid() const override {
        // The generation has to match as well as the index: after a page change the same index can
        // name a different link.
        return m_browser && m_browser->LinksGeneration() == m_generation && size_t(m_index) < m_browser->Links().size();
    }
    // A link has no QObject behind it, so Qt cannot find its interface through an object.
    // TopicAccessible registers it and keeps the id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_browser ? m_browser->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_browser.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name)
            return QString();
        const TopicLink& link = Link();
        // A link's text may run over line breaks or repeated spaces; simplified() makes each such
        // run one space, so the name reads as one phrase.
        return TextBetween(m_browser, link.start, link.end).simplified();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return isValid() ? ScreenRectOf(m_browser, Link().start, Link().end) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.linked = true;
        // The browser keeps its current link when the focus goes elsewhere, so both conditions are
        // needed before the link is reported as focused.
        s.focused = m_browser->hasFocus() && m_browser->CurrentLink() == m_index;
        if (!m_browser->isVisible())
            s.invisible = true;
        else if (!QRect(m_browser->viewport()->mapToGlobal(QPoint()), m_browser->viewport()->size()).intersects(rect()))
            s.offscreen = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The class has two interface bases, so the cast has to pick the action base before the
        // pointer becomes a void pointer; a plain this could point at the wrong one.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    // The address is copied into the queued call while the link is still valid. The browser is
    // also the context object, so Qt drops the call if the browser is destroyed before it runs.
    void doAction(const QString& name) override {
        // The link is followed after the call: the new page takes the place of this one and of its links.
        if (name == pressAction() && isValid())
            QMetaObject::invokeMethod(
                m_browser, [browser = m_browser, url = QUrl(Link().href)]() { emit browser->anchorClicked(url); },
                Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // There is no range check here: call it only after isValid() has returned true.
    const TopicLink& Link() const { return m_browser->Links()[size_t(m_index)]; }

    QPointer<TopicBrowser> m_browser;
    int m_index;
    quint64 m_generation;
};

// The page itself. Offsets in the text interface are document positions, and the child interfaces
// are made on demand, cached by link index and dropped when the browser's link generation changes.
class TopicAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TopicAccessible(TopicBrowser* browser) : QAccessibleWidget(browser, QAccessible::Document) {}
    // The link interfaces live in Qt's registry, not in this object, so they have to be deleted
    // explicitly along with the page.
    ~TopicAccessible() override { ForgetLinks(); }
    TopicBrowser* Browser() const { return static_cast<TopicBrowser*>(widget()); }

    // The links of the page are its children.
    int childCount() const override { return int(Browser()->Links().size()); }
    // An index out of range gives null. childAt and focusChild rely on this and pass on the
    // browser's answer unchecked, even when there is no link.
    QAccessibleInterface* child(int index) const override {
        const size_t count = Browser()->Links().size();
        if (index < 0 || size_t(index) >= count)
            return nullptr;
        // A new generation makes the cached interfaces stale, so they are deleted before any of
        // the new page's are made. Pointers to the old children must not be used after this.
        if (m_linksOf != Browser()->LinksGeneration()) {
            ForgetLinks();
            m_linksOf = Browser()->LinksGeneration();
        }
        if (m_links.size() < count)
            m_links.resize(count, 0);
        // Zero means that this link has not been asked for yet. The reference lets the new id go
        // straight into the cache, so later calls return the same object.
        QAccessible::Id& id = m_links[size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new TopicLinkAccessible(Browser(), index, m_linksOf));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Comparing pointers works because child() returns the same object for an index as long as
        // the generation lasts. The search creates the interfaces it passes on its way.
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const int at = offsetAtPoint(QPoint(x, y));
        return at < 0 ? nullptr : child(Browser()->LinkAt(at));
    }
    QAccessibleInterface* focusChild() const override {
        return Browser()->hasFocus() ? child(Browser()->CurrentLink()) : nullptr;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.editable = false;
        s.multiLine = true;
        s.selectableText = true;
        s.focusable = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The selection and the caret are the browser's.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        // Both offsets are written even when there is no selection, so the caller reads 0 and 0
        // rather than uninitialised values.
        const QTextCursor cursor = Browser()->textCursor();
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return Browser()->textCursor().hasSelection() ? 1 : 0; }
    // The browser holds a single selection, so adding one replaces the one before.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex != 0)
            return;
        // textCursor() returns a copy; the change shows only once it is handed back with
        // setTextCursor(). The caret stays where it was.
        QTextCursor cursor = Browser()->textCursor();
        cursor.clearSelection();
        Browser()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = Browser()->textCursor();
        // The first call places the anchor and the second moves the caret. Offsets 10 and 4
        // therefore leave the caret at 4, while selection() reports 4 to 10.
        cursor.setPosition(Clamped(startOffset));
        cursor.setPosition(Clamped(endOffset), QTextCursor::KeepAnchor);
        Browser()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return Browser()->textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor cursor = Browser()->textCursor();
        cursor.setPosition(Clamped(position));
        Browser()->setTextCursor(cursor);
    }

    // Declaring the text(int, int) overload hides the inherited one, so this one is restated to
    // keep the widget's name and description reachable.
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
    QString text(int startOffset, int endOffset) const override {
        const int start = Clamped(startOffset);
        // A negative end means the end of the page: on a page of 20 characters, 5 and -1 give the
        // range 5 to 20. A range that is empty or reversed gives an empty string.
        const int end = endOffset < 0 ? characterCount() : Clamped(endOffset);
        return start < end ? TextBetween(Browser(), start, end) : QString();
    }
    // QTextDocument also counts the separator that closes the last paragraph. It is left out here,
    // so an empty page has 0 characters and "ab" has 2.
    int characterCount() const override { return std::max(0, Browser()->document()->characterCount() - 1); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        // An offset of -2 stands for the caret, here and in the two methods below.
        const auto [start, end] = PieceAt(offset == -2 ? cursorPosition() : offset, boundary);
        *startOffset = start;
        *endOffset = end;
        return text(start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        // The piece before is the one that holds the character just ahead of this piece's start.
        // In "one two", offset 5 lies in the word 4 to 7, so character 3 is looked up and yields 0
        // to 4, "one ".
        const int at = PieceAt(offset == -2 ? cursorPosition() : offset, boundary).first;
        *startOffset = *endOffset = 0;
        if (at <= 0)
            return QString();
        return textAtOffset(at - 1, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        // The end of a piece is exclusive, so it is already the first character of the next one.
        // Past the last piece the result is empty, with both offsets at the end of the page.
        const int after = PieceAt(offset == -2 ? cursorPosition() : offset, boundary).second;
        *startOffset = *endOffset = characterCount();
        if (after >= characterCount())
            return QString();
        return textAtOffset(after, boundary, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override {
        const int at = Clamped(offset);
        // At the end of the page the range is empty, and ScreenRectOf then returns the widened
        // caret.
        return ScreenRectOf(Browser(), at, std::min(at + 1, characterCount()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        // Screen readers give points in screen coordinates. A point outside the viewport is
        // refused first, because cursorForPosition() would otherwise return the nearest position.
        const QPoint local = Browser()->viewport()->mapFromGlobal(point);
        if (!Browser()->viewport()->rect().contains(local))
            return -1;
        return Browser()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        QTextCursor cursor(Browser()->document());
        // The end is visited before the start, so that the last scroll favours the start when both
        // do not fit. The caret is left at startIndex.
        cursor.setPosition(Clamped(endIndex));
        Browser()->setTextCursor(cursor);
        cursor.setPosition(Clamped(startIndex));
        Browser()->setTextCursor(cursor);
        Browser()->ensureCursorVisible();
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = Clamped(offset);
        *endOffset = std::min(*startOffset + 1, characterCount());
        return QString();
    }

private:
    // The character count itself is allowed, being the caret position after the last character.
    int Clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    // The piece of the page that holds the character at offset: a character, a word or the space between two,
    // a sentence, a line as laid out, a paragraph (with the line break that ends it), or the whole page.
    std::pair<int, int> PieceAt(int offset, QAccessible::TextBoundaryType boundary) const {
        const int count = characterCount();
        // This must come before the clamp below, whose upper bound would be -1 on an empty page.
        if (count == 0)
            return {0, 0};
        if (boundary == QAccessible::NoBoundary)
            return {0, count};
        // A piece needs a character to hold, so a caret at the very end of the page counts as
        // being on the last one.
        const int at = std::clamp(offset, 0, count - 1);
        const QTextBlock block = Browser()->document()->findBlock(at);
        const int blockStart = block.position();
        // block.length() includes the separator, which characterCount() leaves out for the last
        // paragraph. With "ab" and "cd" as paragraphs, the second starts at 3 and would end at 6,
        // so it is cut to 5.
        const int blockEnd = std::min(blockStart + block.length(), count); // with its line break
        const int inBlock = at - blockStart;
        const QString blockText = block.text();
        if (boundary == QAccessible::ParagraphBoundary)
            return {blockStart, blockEnd};
        if (boundary == QAccessible::LineBoundary)
            return LineAt(block, at);
        // Empty paragraphs also end here, so the finder below has at least one character to work
        // on.
        if (inBlock >= blockText.size()) // the line break that ends the paragraph
            return {at, at + 1};
        const QTextBoundaryFinder::BoundaryType type =
            boundary == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
            : boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                    : QTextBoundaryFinder::Sentence;
        // A word or a sentence runs from its start to the start of the next one (the space after it and a
        // paragraph's line break included), as screen readers count them.
        QTextBoundaryFinder finder(type, blockText);
        // Word boundaries fall at the ends of words too. Only a start may divide two pieces, or
        // the space after a word would become a piece of its own; for graphemes each boundary will
        // do.
        const auto isStart = [&finder]() {
            return finder.type() == QTextBoundaryFinder::Grapheme ||
                   (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem);
        };
        // Walk back to the nearest start unless the offset is already on one. In "one two", offset
        // 5 goes back to 4. A paragraph that opens with a space may have no start before the
        // offset, and the search can then return -1, which is raised to 0 below.
        finder.setPosition(inBlock);
        qsizetype start = inBlock;
        if (!finder.isAtBoundary() || !isStart())
            while ((start = finder.toPreviousBoundary()) > 0 && !isStart()) {
            }
        // The search backwards has moved the finder, so it is put back before looking ahead. From
        // offset 1 in "one two", the boundary at 3 only ends a word and is passed; 4 starts the
        // next one and ends the piece.
        finder.setPosition(inBlock);
        qsizetype end = 0;
        while ((end = finder.toNextBoundary()) > 0 && end < blockText.size() && !isStart()) {
        }
        // A character piece stops at the end of the text and leaves the paragraph's line break as
        // a separate piece.
        if (type == QTextBoundaryFinder::Grapheme)
            return {blockStart + int(start), blockStart + int(end > 0 ? end : blockText.size())};
        // When no further start is found, the piece runs to blockEnd and so takes in the line
        // break.
        return {blockStart + int(std::max<qsizetype>(start, 0)),
                end > 0 && end < blockText.size() ? blockStart + int(end) : blockEnd};
    }

    // The line as shown that holds at, with the paragraph's line break after its last line.
    std::pair<int, int> LineAt(const QTextBlock& block, int at) const {
        const int count = characterCount();
        const int blockStart = block.position();
        const int blockEnd = std::min(blockStart + block.length(), count);
        // Asking for the block's place lays the page out up to it.
        Browser()->document()->documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        // Without laid-out lines the whole paragraph serves as the line.
        if (!layout || layout->lineCount() == 0)
            return {blockStart, blockEnd};
        QTextLine line = layout->lineForTextPosition(at - blockStart);
        if (!line.isValid())
            line = layout->lineAt(layout->lineCount() - 1);
        // Line positions count from the paragraph's start. For a paragraph at 100 with lines of 40
        // and 25 characters and another paragraph after it, the lines are 100 to 140 and 140 to
        // 166, the last including the break.
        const int start = blockStart + line.textStart();
        const int end = line.lineNumber() == layout->lineCount() - 1 ? blockEnd : start + line.textLength();
        return {start, std::max(end, start)};
    }

    // Const because child() calls it when it renews the cache, which is why the two members below
    // are mutable.
    void ForgetLinks() const {
        for (QAccessible::Id id : m_links)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        m_links.clear();
    }

    mutable std::vector<QAccessible::Id> m_links;
    // The link generation that the ids in m_links belong to.
    mutable quint64 m_linksOf = 0;
};

void (*s_eventHook)(QAccessibleEvent*) = nullptr;

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // Qt tries an object's own class name and then those of its base classes. The cast picks out
    // the topic pane; for other text browsers null lets Qt go on to its own interface.
    if (className == QLatin1String("QTextBrowser"))
        if (auto* browser = dynamic_cast<TopicBrowser*>(object))
            return new TopicAccessible(browser);
    return nullptr;
}

} // namespace

// Call this before anything asks for a browser's interface, because Qt caches the one it made
// first. Later calls do nothing.
void InstallTopicAccessibility() {
    static bool s_installed = false;
    if (s_installed)
        return;
    s_installed = true;
    QAccessible::installFactory(&Factory);
}

// There is one hook at a time; a null pointer removes it.
void SetTopicAccessibilityEventHook(void (*hook)(QAccessibleEvent*)) {
    s_eventHook = hook;
}

// Deleting the cached interface takes its link children with it, and the next query builds a new
// one through the factory.
void RenewTopicAccessible(TopicBrowser* browser) {
    if (QAccessibleInterface* page = QAccessible::queryAccessibleInterface(browser))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(page));
}

void SendTopicLinkFocus(TopicBrowser* browser, int index) {
    // With no accessibility client and no hook nobody would receive the event, so no interfaces
    // are created for it.
    if (!QAccessible::isActive() && !s_eventHook)
        return;
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(browser);
    // A negative index puts the focus on the page itself. An index past the last link gives no
    // target and sends nothing.
    QAccessibleInterface* target = page && index >= 0 ? page->child(index) : page;
    if (!target)
        return;
    QAccessibleEvent event(target, QAccessible::Focus);
    // The hook sees the event before Qt does, and also when no accessibility client is active.
    if (s_eventHook)
        s_eventHook(&event);
    QAccessible::updateAccessibility(&event);
}
