#include "store_session.h"

#include "console_text.h"

std::string StoreErrorText(int rc) {
    const char* text = RM_GetErrorA();
    if (text && *text)
        return text;
    return Sentence("The rights store failed with error code {1}.", {std::to_string(rc)});
}

StoreSession::~StoreSession() {
    if (m_started)
        RM_Terminate();
}

int StoreSession::Start(std::string& error) {
    int rc = RM_Initialize(RM_INTERFACE_VERSION);
    if (rc != RM_OK) {
        error = Sentence("The rights store could not start: {1}", {StoreErrorText(rc)});
        return rc;
    }
    m_started = true;
    return RM_OK;
}

OpenControlFile::~OpenControlFile() {
    if (m_handle)
        RM_CloseLCF(m_handle);
}

int OpenControlFile::Open(const std::string& path, std::string& error, Mode mode) {
    HLCF handle = 0;
    int rc = mode == Mode::ReadOnly ? RMX_OpenLCFReadOnlyA(path.c_str(), &handle) : RM_OpenLCFA(path.c_str(), &handle);
    if (rc != RM_OK) {
        error = StoreErrorText(rc);
        return rc;
    }
    m_handle = handle;
    return RM_OK;
}

int OpenControlFile::CommitAndClose(std::string& error) {
    int rc = RM_CommitLCF(m_handle);
    if (rc != RM_OK) {
        error = StoreErrorText(rc);
        return rc; // the destructor closes without the commit
    }
    HLCF handle = m_handle;
    m_handle = 0;
    rc = RM_CloseLCF(handle);
    if (rc != RM_OK)
        error = StoreErrorText(rc);
    return rc;
}
