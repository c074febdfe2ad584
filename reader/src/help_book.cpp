#include "help_book.h"

#include <QStringList>
#include <QUrl>

#include "rmcontent.h"

namespace {

struct LoadContext {
    std::vector<HelpTopic>* topics;
};

// The first line becomes the title even without "# ", and is never part of the body. Trimming also
// removes the carriage return of a CRLF file. An empty first line makes the key stand in as the
// title.
int CollectEntry(const char* pszName, const char* pData, size_t cbData, void* pContext) {
    auto* ctx = static_cast<LoadContext*>(pContext);
    HelpTopic t;
    t.key = QString::fromUtf8(pszName);
    t.language = LanguageOf(t.key);
    const QString text = QString::fromUtf8(pData, qsizetype(cbData));
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    QString first = (nl < 0 ? text : text.left(nl)).trimmed();
    t.body = nl < 0 ? QString() : text.mid(nl + 1);
    if (first.startsWith(QLatin1String("# ")))
        first = first.mid(2).trimmed();
    t.title = first.isEmpty() ? t.key : first;
    ctx->topics->push_back(std::move(t));
    return 0;
}

QString Escaped(const QString& s) {
    return s.toHtmlEscaped();
}

// Appends text[from, to) with the characters that mean something in rich text written as references.
// `run` counts the characters since the last blank: a word longer than kWordMax gets a zero-width space, a
// place where the line may break, since the rich-text layout takes the square of a word's length to break
// it into lines.
constexpr int kWordMax = 64;

void AppendEscaped(QString& out, const QString& text, qsizetype from, qsizetype to, int& run) {
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text[i];
        if (c.isSpace()) {
            run = 0;
        } else if (++run > kWordMax && !c.isLowSurrogate()) {
            out += QChar(0x200B);
            run = 1;
        }
        if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('"'))
            out += QLatin1String("&quot;");
        else
            out += c;
    }
}

// The next position at or after `from` where `needle` starts, remembered between calls: while the callers'
// `from` only grows, every character of the line is looked at once in all, whatever the line holds.
class ForwardFind {
public:
    ForwardFind(const QString& text, QLatin1String needle) : m_text(text), m_needle(needle) {}
    // -1 when there is none.
    qsizetype From(qsizetype from) {
        if (m_found == kNone)
            return -1; // none after an earlier start: none after a later one either
        if (m_found < from) {
            m_found = m_text.indexOf(m_needle, from);
            if (m_found < 0)
                m_found = kNone;
        }
        return m_found == kNone ? -1 : m_found;
    }

private:
    static constexpr qsizetype kNone = -2;
    const QString& m_text;
    QLatin1String m_needle;
    qsizetype m_found = -1; // below every start: not looked for yet
};

// One line of markup as rich text: links and `keys`, everything else escaped. Linear in the line's length.
QString InlineHtml(const QString& line, const QString& language) {
    QString out;
    out.reserve(line.size() + line.size() / 4);
    ForwardFind backtick(line, QLatin1String("`"));
    ForwardFind labelEnd(line, QLatin1String("]("));
    ForwardFind targetEnd(line, QLatin1String(")"));
    qsizetype plain = 0; // start of the run of plain text not yet written
    qsizetype i = 0;
    int run = 0;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c == QLatin1Char('`')) {
            const qsizetype end = backtick.From(i + 1);
            if (end > i + 1) {
                AppendEscaped(out, line, plain, i, run);
                out += QLatin1String("<b>");
                AppendEscaped(out, line, i + 1, end, run);
                out += QLatin1String("</b>");
                i = plain = end + 1;
                continue;
            }
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = labelEnd.From(i + 1);
            const qsizetype end = close < 0 ? -1 : targetEnd.From(close + 2);
            if (close > i + 1 && end > close + 2) {
                QString target = line.mid(close + 2, end - close - 2).trimmed();
                if (!target.contains(QLatin1Char('/')))
                    target = language + QLatin1Char('/') + target;
                const QByteArray href = "topic:" + QUrl::toPercentEncoding(target, "/");
                AppendEscaped(out, line, plain, i, run);
                out += QLatin1String("<a href=\"") + QString::fromLatin1(href) + QLatin1String("\">");
                AppendEscaped(out, line, i + 1, close, run);
                out += QLatin1String("</a>");
                i = plain = end + 1;
                continue;
            }
        }
        ++i;
    }
    AppendEscaped(out, line, plain, line.size(), run);
    return out;
}

} // namespace

bool HelpBook::Load(const std::string& path, QString& error) {
    m_path = path;
    m_title.clear();
    m_topics.clear();
    char title[RM_INFOBASE_TITLE_MAX + 1] = {};
    // Topics are gathered in a local list and moved into the book only on success, so a read that
    // fails halfway leaves the book empty, though with the new path.
    std::vector<HelpTopic> topics;
    LoadContext ctx{&topics};
    const int rc = RMX_ReadInfobaseContentA(path.c_str(), title, sizeof title, &CollectEntry, &ctx);
    if (rc != RM_OK) {
        const char* text = RM_GetErrorA();
        error = QString::fromUtf8(text && *text ? text : "The rights store gave no reason.");
        return false;
    }
    m_title = QString::fromUtf8(title);
    m_topics = std::move(topics);
    return true;
}

const HelpTopic* HelpBook::Find(const QString& key) const {
    for (const HelpTopic& t : m_topics)
        if (t.key == key)
            return &t;
    return nullptr;
}

const HelpTopic* HelpBook::StartOf(const QString& language) const {
    for (const HelpTopic& t : m_topics)
        if (t.language == language)
            return &t;
    return m_topics.empty() ? nullptr : &m_topics.front();
}

// Words are matched as substrings and may be spread over title and body: "print page" finds a
// topic titled "Printing" whose body mentions a page. A query of only spaces finds nothing.
std::vector<const HelpTopic*> HelpBook::Search(const QString& language, const QString& query) const {
    std::vector<const HelpTopic*> found;
    const QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return found;
    for (const HelpTopic& t : m_topics) {
        if (t.language != language)
            continue;
        bool all = true;
        for (const QString& w : words)
            all = all && (t.title.contains(w, Qt::CaseInsensitive) || t.body.contains(w, Qt::CaseInsensitive));
        if (all)
            found.push_back(&t);
    }
    return found;
}

QString LanguageOf(const QString& key) {
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    // A key that starts with a slash has no language either, hence <= 0 and not just < 0.
    return slash <= 0 ? QString() : key.left(slash);
}

QString TopicHtml(const HelpTopic& topic, const QString& note) {
    // A list item is a paragraph of its own that starts with a bullet and hangs under it: the rich-text
    // document numbers the items of a real list by walking the list for each one, which takes the square of a
    // long list's length to show.
    static const QString kItemStart =
        QString::fromUtf8("<p style=\"margin-top:2px; margin-bottom:2px; margin-left:22px; text-indent:-14px\">"
                          "\u2022&nbsp;&nbsp;");
    QString html;
    if (!note.isEmpty())
        html += QLatin1String("<p><i>") + Escaped(note) + QLatin1String("</i></p>");
    html += QLatin1String("<h1>") + Escaped(topic.title) + QLatin1String("</h1>");
    bool inItem = false;
    QString paragraph;
    const auto flush = [&]() {
        if (!paragraph.isEmpty())
            html += QLatin1String("<p>") + paragraph + QLatin1String("</p>");
        paragraph.clear();
    };
    const auto endItem = [&]() {
        if (inItem)
            html += QLatin1String("</p>");
        inItem = false;
    };
    for (QString line : topic.body.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            flush();
            endItem();
        } else if (trimmed.startsWith(QLatin1String("## "))) {
            flush();
            endItem();
            html += QLatin1String("<h2>") + InlineHtml(trimmed.mid(3), topic.language) + QLatin1String("</h2>");
        } else if (trimmed.startsWith(QLatin1String("- "))) {
            flush();
            endItem();
            html += kItemStart + InlineHtml(trimmed.mid(2), topic.language);
            inItem = true;
        } else if (inItem && line.startsWith(QLatin1String("  "))) {
            // A continued list item.
            html += QLatin1Char(' ') + InlineHtml(trimmed, topic.language);
        } else {
            endItem();
            if (!paragraph.isEmpty())
                paragraph += QLatin1Char(' ');
            paragraph += InlineHtml(trimmed, topic.language);
        }
    }
    flush();
    endItem();
    return html;
}

QString TopicKeyOfLink(const QString& href) {
    if (!href.startsWith(QLatin1String("topic:")))
        return QString();
    return QUrl::fromPercentEncoding(href.mid(6).toUtf8());
}
