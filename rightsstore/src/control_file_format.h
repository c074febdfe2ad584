// The control file: a SQLite database of the store's own schema, marked by its application id and with the
// format version in user_version. It stays in rollback-journal mode (WAL needs shared memory, which network
// file systems lack).
//
//   access_level(level 1|2, password_hash)          crypto_pwhash_str verifiers, never passwords
//   licence(id, name UNIQUE, record)                record: the caller's 1724 bytes as written; id gives
//                                                   the creation order
//   licence_user(licence_id, user_name)             a user exists only through these rows
//   licence_infobase(licence_id, identity, title, path)   likewise an infobase (identity: 16 bytes)
#pragma once

#include "rmadmin.h"

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <sys/types.h>

namespace rightsstore {

constexpr uint32_t kApplicationId = 0x544C4346; // "TLCF"
constexpr uint32_t kFormatVersion = 1;
constexpr int kReadBusyMs = 1000;     // a reader waits this long for another program's commit to finish
constexpr int kWriteLockBusyMs = 200; // the first change waits at most this long for the write lock
constexpr int kReadBatchMs = 250;     // a read transaction over many walks is renewed after this long, so
                                      // that another program's commit waiting for it gets its turn

// The schema of a new control file (run inside its creating transaction).
extern const char* const kSchemaSql;

// A connection to a control file that passed the checks of connectControlFile.
struct ControlFileConnection {
    sqlite3* db = nullptr;
    uint32_t formatVersion = 0;
    dev_t device = 0; // the file's identity, for telling whether another path names it
    ino_t inode = 0;
};

enum class Access { ReadWrite, ReadOnly };

// Connects to an existing control file without ever creating one: checks that the path is a file, that its
// journal companions are absent or files, that its header marks it as a SQLite database of ours in
// rollback-journal mode, and that its format version is one we read; recovers an interrupted transaction if
// one is found; with `quickCheck`, also runs SQLite's quick check. A ReadOnly connection refuses every change.
// Errors name the file. Returns an RM_ result; on failure nothing stays open.
int connectControlFile(const std::string& path, Access access, bool quickCheck, ControlFileConnection& out);

// SQLite opens the journal and its other companions by name, beside the file at `path`. A FIFO, a device or
// a directory there would make it block or fail obscurely, so each must be absent or a regular file before
// SQLite touches the file: at the open and before each transaction. `refused` begins the error text.
int checkCompanions(const std::string& path, const std::string& refused);

// Makes a new control file with the two level passwords; never overwrites. Returns an RM_ result.
int createControlFile(const char* path, const char* level1Password, const char* level2Password);
void setCreateHook(RMXCREATEHOOK hook);

} // namespace rightsstore
