// Passwords for lcftool come one per line from standard input, never from the command line. On a
// terminal the line is asked for on standard error and typed without echo.
#pragma once

#include <cstddef>
#include <string>

// A password in a fixed buffer that is wiped when it goes away; it never moves or copies.
class SecretLine {
public:
    static constexpr size_t kCapacity = 4096; // bytes, terminating NUL included

    SecretLine() = default;
    SecretLine(const SecretLine&) = delete;
    SecretLine& operator=(const SecretLine&) = delete;
    ~SecretLine();

    const char* c_str() const { return m_buffer; }
    size_t size() const { return m_length; }
    bool empty() const { return m_length == 0; }

private:
    friend bool ReadPasswordLine(const char* what, SecretLine& line, std::string& error);
    char m_buffer[kCapacity] = {};
    size_t m_length = 0;
};

// Reads one line of standard input into line, without its trailing "\n" and "\r". `what` names the
// password in the prompt and in errors ("level-1 password"). Fails when standard input ends before
// the line starts, or when the line does not fit.
bool ReadPasswordLine(const char* what, SecretLine& line, std::string& error);

// Wipes a buffer that held a password so that the compiler cannot leave the clearing out.
void WipeSecret(void* data, size_t size);
