/*
 * Turns source text into tokens closed by an End token, and reads files whole. Tokenize() runs a
 * short-lived Lexer whose run() loop looks at the character at m_pos and either skips it or hands
 * over to a method that consumes one directive, number, string or comment. Those methods leave
 * m_pos just past what they took. Newlines are counted in m_line by run() and by the comment
 * skipper, and errors are thrown as CompileError.
 */
#include "lexer.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "compile_error.h"

namespace {

class Lexer {
public:
    Lexer(const std::string& src, const std::string& file, bool headerMode)
        : m_src(src), m_file(file), m_headerMode(headerMode) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        bool lineStart = true;
        while (m_pos < m_src.size()) {
            char c = m_src[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
                lineStart = true;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_pos;
            } else if (startsWith("//")) {
                while (m_pos < m_src.size() && m_src[m_pos] != '\n')
                    ++m_pos;
            } else if (startsWith("/*")) {
                // Comments and blanks leave lineStart as it is, so a # that follows them at the
                // start of a line still opens a directive.
                skipBlockComment();
            } else if (c == '#' && lineStart) {
                out.push_back(directive());
            } else if (m_headerMode) {
                // The branches above have taken newlines and comment starts, so this loop moves on
                // by at least one character.
                while (m_pos < m_src.size() && m_src[m_pos] != '\n' && !startsWith("//") && !startsWith("/*"))
                    ++m_pos;
                lineStart = false;
            } else {
                lineStart = false;
                out.push_back(token());
            }
        }
        Token end;
        end.line = m_line;
        out.push_back(end);
        return out;
    }

private:
    // Near the end of the text compare() sees fewer characters and reports a difference, so no
    // length test is needed; m_pos must not exceed the size.
    bool startsWith(const char* s) const { return m_src.compare(m_pos, std::char_traits<char>::length(s), s) == 0; }

    [[noreturn]] void error(const std::string& message) const { throw CompileError(m_file, m_line, message); }

    void skipBlockComment() {
        int startLine = m_line;
        m_pos += 2;
        while (m_pos < m_src.size() && !startsWith("*/")) {
            if (m_src[m_pos] == '\n')
                ++m_line;
            ++m_pos;
        }
        if (m_pos >= m_src.size())
            throw CompileError(m_file, startLine, "comment is not closed with */");
        m_pos += 2;
    }

    Token directive() {
        Token t;
        t.kind = TokenKind::Directive;
        t.line = m_line;
        ++m_pos;
        // Stops before the newline, which run() must see to count the line.
        size_t end = m_src.find('\n', m_pos);
        if (end == std::string::npos)
            end = m_src.size();
        t.text = m_src.substr(m_pos, end - m_pos);
        m_pos = end;
        return t;
    }

    Token token() {
        Token t;
        t.line = m_line;
        char c = m_src[m_pos];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            t.kind = TokenKind::Identifier;
            size_t start = m_pos;
            while (m_pos < m_src.size() &&
                   (std::isalnum(static_cast<unsigned char>(m_src[m_pos])) || m_src[m_pos] == '_'))
                ++m_pos;
            t.text = m_src.substr(start, m_pos - start);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            t.kind = TokenKind::Number;
            t.number = number();
        } else if (c == '"') {
            t.kind = TokenKind::String;
            t.text = string();
        } else if (c == ',' || c == '|' || c == '(' || c == ')' || c == '-' || c == '+' || c == '{' || c == '}') {
            t.kind = TokenKind::Punct;
            t.text = std::string(1, c);
            ++m_pos;
        } else {
            error(std::string("unexpected character '") + c + "'");
        }
        return t;
    }

    // Hexadecimal digits are gathered for both bases, so that 12AB is refused as one malformed
    // number and not split into 12 and a name. Suffixes L and U are dropped: 0x1FL gives 31. A
    // leading zero does not mean octal, so 010 is ten.
    long long number() {
        size_t start = m_pos;
        int base = 10;
        if (startsWith("0x") || startsWith("0X")) {
            base = 16;
            m_pos += 2;
        }
        size_t digits = m_pos;
        while (m_pos < m_src.size() && std::isxdigit(static_cast<unsigned char>(m_src[m_pos])))
            ++m_pos;
        std::string text = m_src.substr(digits, m_pos - digits);
        while (m_pos < m_src.size() &&
               (m_src[m_pos] == 'L' || m_src[m_pos] == 'U' || m_src[m_pos] == 'l' || m_src[m_pos] == 'u'))
            ++m_pos;
        if (m_pos < m_src.size() && (std::isalnum(static_cast<unsigned char>(m_src[m_pos])) || m_src[m_pos] == '_'))
            error("malformed number '" + m_src.substr(start, m_pos + 1 - start) + "'");
        for (char d : text)
            if (base == 10 && !std::isdigit(static_cast<unsigned char>(d)))
                error("malformed number '" + m_src.substr(start, m_pos - start) + "'");
        // Ten digits hold 4294967295, and even ten hexadecimal digits fit in a long long, so
        // std::stoll() cannot overflow and the 32-bit limit is tested on its result.
        if (text.empty() || text.size() > 10)
            error("malformed or too large number '" + m_src.substr(start, m_pos - start) + "'");
        long long v = std::stoll(text, nullptr, base);
        if (v > 0xFFFFFFFFLL)
            error("number " + m_src.substr(start, m_pos - start) + " does not fit in 32 bits");
        return v;
    }

    std::string string() {
        std::string out;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_src.size() || m_src[m_pos] == '\n')
                error("string is not closed with \"");
            char c = m_src[m_pos++];
            if (c == '"') {
                if (m_pos < m_src.size() && m_src[m_pos] == '"') { // "" inside a string is one quote
                    out += '"';
                    ++m_pos;
                    continue;
                }
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_src.size())
                error("string is not closed with \"");
            char e = m_src[m_pos++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            default:
                error(std::string("unknown escape \\") + e + " in a string (use \\n, \\t, \\r, \\\\ or \\\")");
            }
        }
    }

    // References, not copies: both strings must outlive the Lexer, which holds because Tokenize()
    // creates it and runs it in one statement.
    const std::string& m_src;
    const std::string& m_file;
    bool m_headerMode;
    size_t m_pos = 0;
    int m_line = 1;
};

} // namespace

std::vector<Token> Tokenize(const std::string& source, const std::string& fileName, bool headerMode) {
    return Lexer(source, fileName, headerMode).run();
}

// Binary mode keeps the bytes unchanged, which pictures need. An empty file gives an empty text
// and true; contents stays as it was when the file cannot be opened.
bool ReadFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    contents = ss.str();
    return true;
}
