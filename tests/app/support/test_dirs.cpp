/*
 * Makes the temporary directories and environment changes of a test in constructors and undoes
 * them in destructors.
 */
#include "test_dirs.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tolvane-app-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in the string's own buffer.
    if (mkdtemp(tmpl.data())) m_path = tmpl;
    // The runtime directory must be private to its user.
    std::filesystem::create_directories(m_path + "/runtime");
    chmod((m_path + "/runtime").c_str(), 0700);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing from the destructor.
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
    // Copied before setenv, which may invalidate getenv's pointer.
    if (const char* old = getenv(name)) m_old = old;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (m_old)
        setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}
