// A shared object mapped as data: its file is mapped read-only and its exported data symbols are read
// through its ELF symbol table. Nothing in it runs, so a file that holds code, needs relocations applied,
// start-up functions run or other libraries loaded is refused.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

namespace platform_detail {

class DataModule {
public:
    // Maps the file at path (an absolute path). Null, with a sentence naming the file and the reason in error,
    // when the file cannot be read or is not a data-only shared object.
    static DataModule* Open(const std::string& path, std::string& error);
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    // The bytes of an exported data symbol, or null.
    const void* Symbol(const std::string& name) const;
    const std::string& Path() const { return m_path; }

private:
    DataModule() = default;

    void* m_map = nullptr;
    size_t m_size = 0;
    std::string m_path;
    std::unordered_map<std::string, const void*> m_symbols;
};

} // namespace platform_detail
