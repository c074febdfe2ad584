// A SQLite file system for tests of failing disks: SQLite's default one, except that writes of database files
// fail on demand, as on a full disk (a file may not grow) or a failing one (every write is an I/O error).
#pragma once

namespace faultyvfs {

enum class Fault {
    None,
    DiskFull,   // a database file cannot grow: growing writes, truncates and size hints fail with SQLITE_FULL
    WriteError, // every write of a database file fails with SQLITE_IOERR_WRITE
};

// Makes this file system SQLite's default (on the first call; connections opened afterwards use it) and
// sets the fault it shows from now on, for every connection that uses it.
void SetFault(Fault fault);

} // namespace faultyvfs
