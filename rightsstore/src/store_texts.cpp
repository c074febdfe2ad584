#include "store_texts.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "rmadmin.h"

namespace rightsstore {
namespace {

std::atomic<TextLanguage> s_language{TextLanguage::English};

// A row's English text as literal pieces between its marked parts. A part is any text that is not empty
// (the shortest that lets the rest match); a kept part never holds ": ", which in the store's texts only joins
// a refusal to its reason.
struct CompiledRow {
    std::vector<std::string> pieces; // one more than the parts: the text before, between and after them
    std::vector<int> parts;          // the number of each part, in order
    std::vector<bool> translated;    // whether each part is one of the store's texts itself
    size_t literal = 0;              // how much of the row is literal: the more, the more particular
};

CompiledRow compile(const char* english) {
    CompiledRow row;
    row.pieces.emplace_back();
    for (const char* p = english; *p; ++p) {
        const bool kept = p[0] == '{' && p[1] >= '1' && p[1] <= '9' && p[2] == '}';
        const bool translated = p[0] == '[' && p[1] >= '1' && p[1] <= '9' && p[2] == ']';
        if (kept || translated) {
            row.parts.push_back(p[1] - '0');
            row.translated.push_back(translated);
            row.pieces.emplace_back();
            p += 2;
            continue;
        }
        row.pieces.back() += *p;
        ++row.literal;
    }
    return row;
}

// Matches the text from `at` against part k and the pieces after it, filling the parts' texts; the search
// only goes as deep as a row has parts, and tries at most `steps` places for them.
bool matchFrom(const CompiledRow& row, const std::string& text, size_t at, size_t k, std::vector<std::string>& got,
               size_t& steps) {
    if (k == row.parts.size())
        return at == text.size();
    const std::string& next = row.pieces[k + 1];
    for (size_t end = text.find(next, at + 1); end != std::string::npos; end = text.find(next, end + 1)) {
        if (steps-- == 0)
            return false; // a text built to make the search long stays as it is
        const std::string part = text.substr(at, end - at);
        if (!row.translated[k] && part.find(": ") != std::string::npos)
            return false; // a longer part would hold it as well
        got[k] = part;
        if (matchFrom(row, text, end + next.size(), k + 1, got, steps))
            return true;
    }
    return false;
}

bool matches(const CompiledRow& row, const std::string& text, std::vector<std::string>& got) {
    const std::string& first = row.pieces[0];
    if (text.compare(0, first.size(), first) != 0)
        return false;
    got.assign(row.parts.size(), {});
    if (row.parts.empty())
        return text.size() == first.size();
    // The store's own texts split after a few tries; the bound keeps a match linear in the text.
    size_t steps = 64;
    return matchFrom(row, text, first.size(), 0, got, steps);
}

struct CompiledTable {
    std::vector<CompiledRow> rows;
};

const CompiledTable& compiled(TextTable table) {
    // One compiled form per table, made once.
    static std::mutex s_mutex;
    static std::vector<std::pair<const TextRow*, std::unique_ptr<CompiledTable>>> s_tables;
    std::lock_guard<std::mutex> lock(s_mutex);
    for (const auto& [rows, done] : s_tables)
        if (rows == table.rows)
            return *done;
    auto made = std::make_unique<CompiledTable>();
    for (size_t i = 0; i < table.count; ++i)
        made->rows.push_back(compile(table.rows[i].english));
    s_tables.emplace_back(table.rows, std::move(made));
    return *s_tables.back().second;
}

std::string translate(const std::string& english, TextTable table, const CompiledTable& forms, int depth) {
    if (depth > 6)
        return english;
    // The most particular row that matches: "Infobase file {1} does not exist." before "Infobase {1}".
    std::vector<std::string> got, best;
    size_t nBest = table.count;
    for (size_t i = 0; i < table.count; ++i) {
        const CompiledRow& row = forms.rows[i];
        if ((nBest == table.count || row.literal > forms.rows[nBest].literal) && matches(row, english, got)) {
            nBest = i;
            best = got;
        }
    }
    if (nBest == table.count)
        return english;
    const CompiledRow& row = forms.rows[nBest];
    std::string out;
    for (const char* p = table.rows[nBest].translated; *p; ++p) {
        const bool marked = (p[0] == '{' && p[2] == '}') || (p[0] == '[' && p[2] == ']');
        if (marked && p[1] >= '1' && p[1] <= '9') {
            const int n = p[1] - '0';
            for (size_t k = 0; k < row.parts.size(); ++k)
                if (row.parts[k] == n)
                    out += row.translated[k] ? translate(best[k], table, forms, depth + 1) : best[k];
            p += 2;
            continue;
        }
        out += *p;
    }
    return out;
}

} // namespace

void setTextLanguage(TextLanguage language) {
    s_language = language;
}

TextLanguage textLanguage() {
    return s_language;
}

std::string translatedText(const std::string& english, TextTable table) {
    return translate(english, table, compiled(table), 0);
}

std::string localisedText(const std::string& english) {
    if (s_language == TextLanguage::German)
        return translatedText(english, germanTexts());
    return english;
}

} // namespace rightsstore

RMAPI int RMX_SetLanguage(uint32_t dwLocale) {
    // The primary language of a locale identifier is its low ten bits; 0x07 is German.
    rightsstore::setTextLanguage((dwLocale & 0x3FF) == 0x07 ? rightsstore::TextLanguage::German
                                                            : rightsstore::TextLanguage::English);
    return RM_OK;
}
