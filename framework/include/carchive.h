// The framework's serialisation stream; our documents store nothing through it.
#pragma once

#include "wintypes.h"

class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    explicit CArchive(Mode nMode) : m_nMode(nMode) {}
    BOOL IsStoring() const { return m_nMode == store; }
    BOOL IsLoading() const { return m_nMode == load; }

private:
    Mode m_nMode;
};
