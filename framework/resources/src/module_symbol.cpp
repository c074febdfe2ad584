/*
 * Resolves an exported data symbol through GetProcAddress; a null module gives null.
 */
#include "module_symbol.h"

#include "module.h"

const void* ModuleDataSymbol(HINSTANCE hInstance, const char* pszSymbol) {
    return hInstance ? GetProcAddress(hInstance, pszSymbol) : nullptr;
}
