// The store's process-wide state: whether it is initialised, and the table of open control files by handle.
// Every store call runs under its lock; the lock is recursive because enumeration callbacks call the store.
#pragma once

#include "control_file.h"
#include "held_files.h"
#include "rmapi.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace rightsstore {

class StoreRegistry final : public HeldFiles {
public:
    static StoreRegistry& instance();

    std::recursive_mutex& mutex() { return m_mutex; }
    bool initialised() const { return m_initialised; }
    void setInitialised(bool initialised) { m_initialised = initialised; }

    // A new handle for the file (never 0, not reused while the process runs unless the numbers wrap).
    HLCF add(std::unique_ptr<ControlFile> file);
    ControlFile* find(HLCF handle) const;
    // Closes the file; false when the handle is not open.
    bool close(HLCF handle);
    void closeAll();

    bool holds(dev_t device, ino_t inode) const override;
    void keepOpen(dev_t device, ino_t inode, int fd) override;

private:
    struct KeptDescriptor {
        dev_t device;
        ino_t inode;
        int fd;
    };
    // Closes the kept descriptors of files that no open control file holds any more (after SQLite's close).
    void releaseKept();

    std::recursive_mutex m_mutex;
    bool m_initialised = false;
    std::map<HLCF, std::unique_ptr<ControlFile>> m_files;
    HLCF m_next = 1;
    std::vector<KeptDescriptor> m_kept;
};

} // namespace rightsstore
