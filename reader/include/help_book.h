// A help infobase as the reader shows it: its topics, each an entry "<language>/<name>" written in a small
// plain-text markup, turned into rich text in which every text of the file stays plain text.
//
// Markup: the first line "# Title"; "## Heading" lines; "- " list items; blank lines between paragraphs;
// inline `keys` (shown bold) and [label](name) links to other topics (a name without "/" is in the
// topic's own language). Nothing else has a meaning: "<" and "&" are shown as they are.
#pragma once

#include <QString>
#include <string>
#include <vector>

struct HelpTopic {
    QString key;      // "<language>/<name>"
    QString language; // the part before the first "/"
    QString title;
    QString body; // the markup after the title line
};

class HelpBook {
public:
    // Reads the infobase through the rights store. False with a message naming the file and the failure.
    bool Load(const std::string& path, QString& error);

    const std::string& Path() const { return m_path; }
    const QString& Title() const { return m_title; }
    const std::vector<HelpTopic>& Topics() const { return m_topics; }

    // The topic with this key, or null.
    const HelpTopic* Find(const QString& key) const;
    // The first topic of the language (its start page), else the first topic of all, else null.
    const HelpTopic* StartOf(const QString& language) const;
    // The topics of the language whose title or text holds every word of the query, ignoring case.
    std::vector<const HelpTopic*> Search(const QString& language, const QString& query) const;

private:
    std::string m_path;
    QString m_title;
    std::vector<HelpTopic> m_topics;
};

// The language part of a topic key or request ("de/inhalt" gives "de"); empty when there is none.
QString LanguageOf(const QString& key);
// The rich text of a topic; links have the form "topic:<key>". A note, when given, stands above it.
QString TopicHtml(const HelpTopic& topic, const QString& note = QString());
// A link target of a topic page back to a key; empty for anything that is not a topic link.
QString TopicKeyOfLink(const QString& href);
