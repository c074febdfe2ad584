// A cursor over tokens with the checks every parser step needs, and the evaluation of numeric expressions
// (numbers and names joined by "|" or "+", unary "-", parentheses).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lexer.h"

// Names of numbers, from #define lines of the source and the headers it includes.
struct SymbolTable {
    std::map<std::string, long long> values;
};

class TokenStream {
public:
    TokenStream(std::vector<Token> tokens, std::string fileName, const SymbolTable& symbols)
        : m_tokens(std::move(tokens)), m_file(std::move(fileName)), m_symbols(symbols) {}

    const Token& peek(size_t ahead = 0) const;
    const Token& next();
    bool atEnd() const { return peek().kind == TokenKind::End; }
    const std::string& fileName() const { return m_file; }

    bool isWord(const char* word, size_t ahead = 0) const; // an identifier spelled exactly so
    bool isPunct(char c, size_t ahead = 0) const;
    bool acceptWord(const char* word);
    bool acceptPunct(char c);
    void expectPunct(char c, const std::string& context);
    void expectWord(const char* word, const std::string& context);
    std::string expectString(const std::string& context); // adjacent strings are joined
    long long expression(const std::string& context);
    // One operand of an expression: a number, a name, "-" operand, or a parenthesised expression.
    long long operand(const std::string& context) { return unary(context); }
    bool startsExpression() const;

    [[noreturn]] void error(const std::string& message) const;
    [[noreturn]] void errorAt(const Token& t, const std::string& message) const;
    static std::string describe(const Token& t);

private:
    long long unary(const std::string& context);
    long long primary(const std::string& context);

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    std::string m_file;
    const SymbolTable& m_symbols;
};
