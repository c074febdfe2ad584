#include "store_registry.h"

namespace rightsstore {

StoreRegistry& StoreRegistry::instance() {
    static StoreRegistry registry;
    return registry;
}

HLCF StoreRegistry::add(std::unique_ptr<ControlFile> file) {
    while (m_next == 0 || m_files.contains(m_next))
        ++m_next;
    const HLCF handle = m_next++;
    m_files.emplace(handle, std::move(file));
    return handle;
}

ControlFile* StoreRegistry::find(HLCF handle) const {
    const auto it = m_files.find(handle);
    return it == m_files.end() ? nullptr : it->second.get();
}

bool StoreRegistry::close(HLCF handle) {
    const auto it = m_files.find(handle);
    if (it == m_files.end())
        return false;
    // Out of the table first: a callback that closes its own file during a walk finds it gone.
    std::unique_ptr<ControlFile> file = std::move(it->second);
    m_files.erase(it);
    return true;
}

void StoreRegistry::closeAll() {
    std::map<HLCF, std::unique_ptr<ControlFile>> files;
    files.swap(m_files);
}

} // namespace rightsstore
