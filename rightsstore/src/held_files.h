// The files that SQLite holds open in this process. On POSIX, closing any descriptor of such a file drops
// every lock the process holds on it, so the store never closes a descriptor of one of them.
#pragma once

#include <sys/types.h>

namespace rightsstore {

class HeldFiles {
public:
    // True when SQLite holds the file with this device and inode open in this process.
    virtual bool holds(dev_t device, ino_t inode) const = 0;
    // Takes over a descriptor of such a file and keeps it open until SQLite lets the file go.
    virtual void keepOpen(dev_t device, ino_t inode, int fd) = 0;

protected:
    ~HeldFiles() = default;
};

} // namespace rightsstore
