// Messages on standard error, and names from outside made safe to show in them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Prints "lcftool: MESSAGE" on standard error and returns exit code 1.
int Fail(const std::string& message);

// A name or path from a content file or the store, quoted for a message: control characters and bytes that are not
// UTF-8 become "\xNN" (as the store writes them), direction controls "\u{NNNN}", and a very long text is cut (at a
// UTF-8 character boundary) and marked with "...".
std::string Quoted(std::string_view text);

// lcftool's own sentences follow the locale for messages, as the store's texts do: German for a German locale,
// English otherwise. A sentence is given in English with its parts marked {1}, {2}, ...; the parts (names,
// paths, numbers, the store's own text) go in as they stand.
void SetGermanSentences(bool bGerman);
std::string Sentence(const char* english, std::initializer_list<std::string> parts = {});

// The German form of one of lcftool's sentences, or null when there is none.
const char* GermanSentence(std::string_view english);
