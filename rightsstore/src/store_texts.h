// The store's texts in the language of the program that uses it: English as the store writes them, or
// another language from a table of the same texts (store_texts_<language>.cpp).
#pragma once

#include <cstddef>
#include <string>

namespace rightsstore {

enum class TextLanguage { English, German };

void setTextLanguage(TextLanguage language);
TextLanguage textLanguage();

// One row of a language's table. The English text is the store's with its parts marked: {n} for a part
// that is kept as it stands (a name, a path, a number, a system's reason), [n] for a part that is itself one
// of the store's texts and is put into the language as well. The translation places the same parts.
struct TextRow {
    const char* english;
    const char* translated;
};
struct TextTable {
    const TextRow* rows;
    size_t count;
};
TextTable germanTexts();

// The text in the current language. A text the table does not hold stays as it is.
std::string localisedText(const std::string& english);
// The text in the language of the table.
std::string translatedText(const std::string& english, TextTable table);

} // namespace rightsstore
