/*
 * Wraps SQLite's default file system in one that hands its calls on to it but first returns an
 * error code where the current fault asks for one. SetFault registers the wrapper once as the
 * default and stores the fault. Open then tags each file by the role SQLite gives in the flags,
 * and the write, truncate, sync, lock and size-hint methods weigh that tag against the fault
 * before they forward. A refused call never reaches the real file, so the disk keeps what it held.
 */
#include "faulty_vfs.h"

#include <sqlite3.h>

namespace faultyvfs {
namespace {

// Shared by all connections and read anew at each call, so a change also reaches files that are
// already open.
Fault s_fault = Fault::None;
// The wrapped file system; null until Install has run, which is also how Install knows its work is
// done.
sqlite3_vfs* s_base = nullptr;

// Our file: the header SQLite sees, then the default file system's own file.
struct File {
    // Must stay the first member: SQLite holds a pointer to the header, and Of casts it back to
    // the whole File.
    sqlite3_file header;
    bool database;
    bool journal;
    // The real file starts right behind this struct, in the same block that SQLite allocates from
    // szOsFile.
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* Of(sqlite3_file* file) {
    return reinterpret_cast<File*>(file);
}

sqlite3_int64 SizeOf(File* file) {
    sqlite3_int64 size = 0;
    file->Real()->pMethods->xFileSize(file->Real(), &size);
    return size;
}

// The fault a file shows for a change that leaves it `end` bytes long (0: no growth asked). A full disk refuses
// the growth of the journal as well as the database's; a write error is the database's.
int Refusal(File* file, sqlite3_int64 end, int writeError) {
    // Only growth counts: in an 8192-byte file, 4096 bytes written at offset 4096 end at 8192 and
    // pass, while at offset 8192 they end at 12288 and are refused.
    if (s_fault == Fault::DiskFull && (file->database || file->journal) && end > SizeOf(file))
        return SQLITE_FULL;
    if (!file->database)
        return SQLITE_OK;
    if (s_fault == Fault::WriteError)
        return writeError;
    return SQLITE_OK;
}

int Close(sqlite3_file* f) {
    return Of(f)->Real()->pMethods->xClose(Of(f)->Real());
}
int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return Of(f)->Real()->pMethods->xRead(Of(f)->Real(), data, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    if (int rc = Refusal(Of(f), offset + amount, SQLITE_IOERR_WRITE))
        return rc;
    // Refusal knows nothing of this fault, so it is tested here; truncating or syncing a journal
    // still works under it.
    if (s_fault == Fault::JournalWriteError && Of(f)->journal)
        return SQLITE_IOERR_WRITE;
    return Of(f)->Real()->pMethods->xWrite(Of(f)->Real(), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (int rc = Refusal(Of(f), size, SQLITE_IOERR_TRUNCATE))
        return rc;
    return Of(f)->Real()->pMethods->xTruncate(Of(f)->Real(), size);
}
int Sync(sqlite3_file* f, int flags) {
    if (s_fault == Fault::SyncError && (Of(f)->database || Of(f)->journal))
        return SQLITE_IOERR_FSYNC;
    return Of(f)->Real()->pMethods->xSync(Of(f)->Real(), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Of(f)->Real()->pMethods->xFileSize(Of(f)->Real(), size);
}
int Lock(sqlite3_file* f, int level) {
    // A shared lock ranks below reserved, so reading goes on under this fault and only a would-be
    // writer is stopped.
    if (s_fault == Fault::LockError && Of(f)->database && level >= SQLITE_LOCK_RESERVED)
        return SQLITE_IOERR_LOCK;
    return Of(f)->Real()->pMethods->xLock(Of(f)->Real(), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Of(f)->Real()->pMethods->xUnlock(Of(f)->Real(), level);
}
int CheckReservedLock(sqlite3_file* f, int* reserved) {
    return Of(f)->Real()->pMethods->xCheckReservedLock(Of(f)->Real(), reserved);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    // Asking for room writes nothing: only a full disk refuses it.
    if (op == SQLITE_FCNTL_SIZE_HINT && s_fault == Fault::DiskFull)
        if (int rc = Refusal(Of(f), *static_cast<sqlite3_int64*>(arg), SQLITE_FULL))
            return rc;
    return Of(f)->Real()->pMethods->xFileControl(Of(f)->Real(), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Of(f)->Real()->pMethods->xSectorSize(Of(f)->Real());
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Of(f)->Real()->pMethods->xDeviceCharacteristics(Of(f)->Real());
}

// Version 1: rollback-journal files need neither shared memory nor memory mapping.
sqlite3_io_methods Methods() {
    sqlite3_io_methods methods{};
    methods.iVersion = 1;
    methods.xClose = Close;
    methods.xRead = Read;
    methods.xWrite = Write;
    methods.xTruncate = Truncate;
    methods.xSync = Sync;
    methods.xFileSize = FileSize;
    methods.xLock = Lock;
    methods.xUnlock = Unlock;
    methods.xCheckReservedLock = CheckReservedLock;
    methods.xFileControl = FileControl;
    methods.xSectorSize = SectorSize;
    methods.xDeviceCharacteristics = DeviceCharacteristics;
    return methods;
}
// One table serves all files; Open stores its address in each header, so it has to outlive them.
const sqlite3_io_methods kMethods = Methods();

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = Of(f);
    // Temporary files and others that carry neither flag get both tags false and pass through
    // without faults.
    file->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    file->journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
    const int rc = s_base->xOpen(s_base, name, file->Real(), flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so the header has
    // methods only if the real file has them.
    file->header.pMethods = file->Real()->pMethods ? &kMethods : nullptr;
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int sync) {
    // The base gets its own object, not the wrapper SQLite passes in, because its methods may read
    // their own fields from it.
    return s_base->xDelete(s_base, name, sync);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* result) {
    return s_base->xAccess(s_base, name, flags, result);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return s_base->xFullPathname(s_base, name, size, out);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return s_base->xRandomness(s_base, size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
    return s_base->xSleep(s_base, microseconds);
}
int CurrentTime(sqlite3_vfs*, double* now) {
    return s_base->xCurrentTime(s_base, now);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
    return s_base->xGetLastError(s_base, size, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return s_base->xCurrentTimeInt64(s_base, now);
}

void Install() {
    // Static because SQLite keeps the pointer after registration.
    static sqlite3_vfs vfs{};
    if (s_base)
        return;
    // Must come before the registration: afterwards the default would be this wrapper, and each
    // call would forward to itself without end.
    s_base = sqlite3_vfs_find(nullptr);
    vfs.iVersion = 2;
    // Room for both parts: where File takes 16 bytes, the base's file begins at byte 16.
    vfs.szOsFile = int(sizeof(File)) + s_base->szOsFile;
    vfs.mxPathname = s_base->mxPathname;
    vfs.zName = "faulty";
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    sqlite3_vfs_register(&vfs, 1);
}

} // namespace

void SetFault(Fault fault) {
    Install();
    s_fault = fault;
}

} // namespace faultyvfs
