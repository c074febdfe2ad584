/*
 * Walks a token list with one forward cursor: the "is" tests look without moving, the "accept"
 * calls step past a match, and the "expect" calls turn a mismatch into a thrown CompileError
 * carrying the file name and a token's line. Expressions are evaluated while they are read, by
 * recursive descent from expression through unary to primary and back again for parentheses, with
 * names looked up in the symbol table the stream refers to.
 */
#include "token_stream.h"

#include "compile_error.h"

const Token& TokenStream::peek(size_t ahead) const {
    size_t i = m_pos + ahead;
    // Looking past the end yields the last token again, so callers need no bounds check for
    // lookahead; the list must hold at least one token.
    return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
}

const Token& TokenStream::next() {
    const Token& t = peek();
    // The cursor stops on the last token, so a call made there returns that token each time
    // instead of running off the list.
    if (m_pos + 1 < m_tokens.size())
        ++m_pos;
    return t;
}

bool TokenStream::isWord(const char* word, size_t ahead) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Identifier && t.text == word;
}

bool TokenStream::isPunct(char c, size_t ahead) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Punct && t.text[0] == c;
}

bool TokenStream::acceptWord(const char* word) {
    if (!isWord(word))
        return false;
    next();
    return true;
}

bool TokenStream::acceptPunct(char c) {
    if (!isPunct(c))
        return false;
    next();
    return true;
}

void TokenStream::expectPunct(char c, const std::string& context) {
    if (!acceptPunct(c))
        error(std::string("expected '") + c + "' " + context + ", found " + describe(peek()));
}

void TokenStream::expectWord(const char* word, const std::string& context) {
    if (!acceptWord(word))
        error(std::string("expected ") + word + " " + context + ", found " + describe(peek()));
}

std::string TokenStream::expectString(const std::string& context) {
    if (peek().kind != TokenKind::String)
        error("expected a quoted text " + context + ", found " + describe(peek()));
    std::string s;
    while (peek().kind == TokenKind::String)
        s += next().text;
    return s;
}

bool TokenStream::startsExpression() const {
    TokenKind k = peek().kind;
    return k == TokenKind::Number || k == TokenKind::Identifier || isPunct('-') || isPunct('(');
}

// "|" and "+" have equal rank here and apply from left to right, unlike in C: 1 | 1 + 1 gives (1 |
// 1) + 1 = 2, not 3. Any other token ends the expression and stays unread for the caller.
long long TokenStream::expression(const std::string& context) {
    long long v = unary(context);
    for (;;) {
        if (acceptPunct('|'))
            v |= unary(context);
        else if (acceptPunct('+'))
            v += unary(context);
        else
            return v;
    }
}

long long TokenStream::unary(const std::string& context) {
    // The minus takes in one operand, not the rest of the expression, so -1 + 3 is 2.
    if (acceptPunct('-'))
        return -unary(context);
    return primary(context);
}

long long TokenStream::primary(const std::string& context) {
    const Token& t = peek();
    if (t.kind == TokenKind::Number)
        return next().number;
    if (t.kind == TokenKind::Identifier) {
        auto it = m_symbols.values.find(t.text);
        if (it == m_symbols.values.end())
            errorAt(t, "unknown name " + t.text + " " + context);
        next();
        return it->second;
    }
    if (acceptPunct('(')) {
        long long v = expression(context);
        expectPunct(')', context);
        return v;
    }
    error("expected a number or a name " + context + ", found " + describe(t));
}

void TokenStream::error(const std::string& message) const {
    errorAt(peek(), message);
}

void TokenStream::errorAt(const Token& t, const std::string& message) const {
    throw CompileError(m_file, t.line, message);
}

std::string TokenStream::describe(const Token& t) {
    switch (t.kind) {
    case TokenKind::Identifier:
        return t.text;
    case TokenKind::Number:
        return "the number " + std::to_string(t.number);
    case TokenKind::String:
        return "the text \"" + t.text + "\"";
    case TokenKind::Punct:
        return "'" + t.text + "'";
    case TokenKind::Directive:
        return "#" + t.text;
    case TokenKind::End:
        return "the end of the file";
    }
    return "?";
}
