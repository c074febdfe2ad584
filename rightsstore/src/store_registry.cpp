#include "store_registry.h"

#include <algorithm>
#include <unistd.h>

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
    file.reset();
    releaseKept();
    return true;
}

void StoreRegistry::closeAll() {
    std::map<HLCF, std::unique_ptr<ControlFile>> files;
    files.swap(m_files);
    files.clear();
    releaseKept();
}

bool StoreRegistry::holds(dev_t device, ino_t inode) const {
    return std::any_of(m_files.begin(), m_files.end(),
                       [&](const auto& entry) { return entry.second && entry.second->isFile(device, inode); });
}

void StoreRegistry::keepOpen(dev_t device, ino_t inode, int fd) {
    m_kept.push_back({device, inode, fd});
}

void StoreRegistry::releaseKept() {
    // A descriptor whose file is unknown (0, 0) stays until no control file is open at all.
    std::erase_if(m_kept, [&](const KeptDescriptor& kept) {
        const bool stillHeld =
            (kept.device == 0 && kept.inode == 0) ? !m_files.empty() : holds(kept.device, kept.inode);
        if (stillHeld)
            return false;
        ::close(kept.fd);
        return true;
    });
}

} // namespace rightsstore
