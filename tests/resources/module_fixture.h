// Loads a resource library from the build's bin directory for one test and frees it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "module.h"
#include "resource_module.h"

class LoadedModule {
public:
    explicit LoadedModule(const std::string& fileName)
        : m_handle(LoadLibraryExA((std::string(TOLVANE_BIN_DIR) + "/" + fileName).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE)) {}
    ~LoadedModule() {
        if (m_handle)
            FreeLibrary(m_handle);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    HINSTANCE handle() const { return m_handle; }

private:
    HINSTANCE m_handle;
};
