// Splits a resource source (or a header it includes) into tokens with their line numbers.
#pragma once

#include <string>
#include <vector>

enum class TokenKind { Identifier, Number, String, Punct, Directive, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text; // identifier, punctuation character, directive line after "#", or the decoded string
    long long number = 0;
    int line = 0;
};

// Throws CompileError for an unterminated string or comment, a bad escape or a character that is no token.
// In header mode only comments and directive lines count; the rest of a header (declarations) is skipped.
std::vector<Token> Tokenize(const std::string& source, const std::string& fileName, bool headerMode = false);

// Reads a whole file; false when it cannot be read.
bool ReadFile(const std::string& path, std::string& contents);
