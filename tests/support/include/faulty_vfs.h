// A SQLite file system for tests of failing disks: SQLite's default one, except that writes, syncs and locks
// fail on demand, as on a full disk (a file may not grow), a failing one (every write or sync is an I/O
// error) or a file system whose locks fail.
#pragma once

namespace faultyvfs {

enum class Fault {
    None,
    DiskFull,          // a database file cannot grow: growing writes, truncates and size hints fail with SQLITE_FULL
    WriteError,        // every write of a database file fails with SQLITE_IOERR_WRITE
    JournalWriteError, // every write of a rollback journal fails with SQLITE_IOERR_WRITE
    SyncError,         // every sync of a database file or a journal fails with SQLITE_IOERR_FSYNC
    LockError,         // taking a database file's write lock (reserved or more) fails with SQLITE_IOERR_LOCK
};

// Makes this file system SQLite's default (on the first call; connections opened afterwards use it) and
// sets the fault it shows from now on, for every connection that uses it.
void SetFault(Fault fault);

} // namespace faultyvfs
