// Writing a file whole: whenever the program stops, the path holds the old content or the new, never a part.
// Every file the programs write in one piece goes through here: the settings files, the desktop and MIME
// registration, a saved report, new infobase files and, through `NewFileBeside`, new control files.
//
// The content is written under a temporary name in the file's own folder (".NAME.new-" and six characters),
// synced, and then moved into place; the folder is synced after the move, so that the new name lasts through
// a crash. Replacing keeps the old file whole on every failure; a new file never takes the place of one.
// Results are errno values, 0 for success. The functions keep no state and may be called from any thread;
// they are private to each program or library that links them.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#define WHOLE_FILE_API __attribute__((visibility("hidden")))

namespace wholefile {

// Whether the process's umask narrows the mode of a new file, as it narrows open()'s.
enum class Umask { Narrows, Ignored };

// Replaces the file at `path` with `bytes`, or makes it when there is none. An existing file keeps its
// permission bits (and its owner and group where the process may set them); a new one gets `newMode`. On
// failure the old file is untouched and no temporary file is left. A symbolic link at `path` is replaced
// by the file, not followed.
WHOLE_FILE_API int Replace(const std::string& path, std::string_view bytes, mode_t newMode,
                           Umask umask = Umask::Narrows);

// Makes a new file at `path` with `bytes` and never replaces anything there: EEXIST when the name exists (a
// file, a folder, a link that leads nowhere). The file appears whole, or not at all; only where the file
// system can place a file neither by a rename that refuses to replace nor by a link, it is made at the path
// by an exclusive create and removed again when its writing fails.
WHOLE_FILE_API int Create(const std::string& path, std::string_view bytes, mode_t mode, Umask umask = Umask::Narrows);

// A file made under a temporary name beside `path`, for content another writer fills (a database), then
// placed at `path` without replacing anything. The temporary file is locked (a BSD lock, which POSIX record
// locks neither see nor drop) while this object lives, so that a clean-up of what dead programs left
// (`IsTemporaryName`) never takes it for theirs; it is removed when the object goes without having been placed.
class WHOLE_FILE_API NewFileBeside {
public:
    NewFileBeside(const std::string& path, mode_t mode, Umask umask = Umask::Narrows);
    ~NewFileBeside();
    NewFileBeside(const NewFileBeside&) = delete;
    NewFileBeside& operator=(const NewFileBeside&) = delete;

    // 0 when the temporary file was made, otherwise why it was not.
    int Error() const { return m_error; }
    const std::string& TemporaryPath() const { return m_temporary; }
    int Descriptor() const { return m_fd; }

    // Moves the temporary file to the path: 0, EEXIST when the name exists, `kCannotPlace` when the file
    // system can do neither a rename that refuses to replace nor a link, or another errno value. The folder is
    // synced after a success (the file is in place whatever that sync says).
    int PlaceWithoutReplacing();
    // Moves the temporary file over whatever the path holds; the folder is synced after a success.
    int PlaceReplacing();

    static constexpr int kCannotPlace = -1;

private:
    std::string m_path, m_temporary;
    int m_fd = -1;
    int m_error = 0;
    bool m_placed = false;
};

// Whether a name in a folder is a temporary file of this writer (".NAME.new-" and six characters).
WHOLE_FILE_API bool IsTemporaryName(const std::string& name);

// Syncs the folder of `path`, so that a name made or moved there lasts through a crash; 0 or the errno value.
WHOLE_FILE_API int SyncFolderOf(const std::string& path);

} // namespace wholefile
