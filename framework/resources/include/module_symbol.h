// The address of a data symbol that a module exports, or null.
#pragma once

#include "wintypes.h"

const void* ModuleDataSymbol(HINSTANCE hInstance, const char* pszSymbol);
