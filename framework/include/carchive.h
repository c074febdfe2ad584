// The framework's serialisation stream; our documents store nothing through it.
#pragma once

#include "wintypes.h"

class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    explicit CArchive(Mode nMode) : m_nMode(nMode) {}

private:
    Mode m_nMode;
};
