// The rights store for the length of one lcftool command, and one control file opened in it.
#pragma once

#include <string>

#include "rmadmin.h"

// The store's text for the failure rc (RM_GetErrorA), or a sentence with the code when it has none.
std::string StoreErrorText(int rc);

// Initialises the store with the interface version lcftool was written for; terminates it at the end.
class StoreSession {
public:
    StoreSession() = default;
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;
    ~StoreSession();

    // 0, or the store's code with error set.
    int Start(std::string& error);

private:
    bool m_started = false;
};

// One open control file. Closing without a commit discards every change since the last commit, so a
// command that fails half-way simply lets this go.
class OpenControlFile {
public:
    OpenControlFile() = default;
    OpenControlFile(const OpenControlFile&) = delete;
    OpenControlFile& operator=(const OpenControlFile&) = delete;
    ~OpenControlFile();

    // Read-only: the store refuses every change and never writes the file (RMX_OpenLCFReadOnlyA).
    enum class Mode { ReadWrite, ReadOnly };
    int Open(const std::string& path, std::string& error, Mode mode = Mode::ReadWrite);
    // Commits the changes, then closes the file; 0, or the store's code with error set.
    int CommitAndClose(std::string& error);
    HLCF Handle() const { return m_handle; }

private:
    HLCF m_handle = 0;
};
