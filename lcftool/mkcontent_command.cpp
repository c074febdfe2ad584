// lcftool mkcontent FILE --title TITLE --list LIST: a new public infobase file whose entries are plain source
// files. Each line of LIST names one entry and its file: "NAME PATH" (the path relative to LIST's folder, and
// inside it: absolute paths and paths that lead out of it, through ".." or a link, are refused); empty lines
// and lines starting with "#" are skipped. The infobase password comes from standard input.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "commands.h"
#include "console_text.h"
#include "password_input.h"
#include "rmcontent.h"
#include "store_session.h"

namespace {

struct SourceEntry {
    std::string name;
    std::string bytes;
};

// The source of a list line inside the list's folder (symbolic links followed), or why it is refused: a list
// names only files beside it or below it, never an absolute path or one that leads out of its folder.
bool SourceInFolder(const std::filesystem::path& folder, const std::string& named, std::filesystem::path& source,
                    std::string& why) {
    const std::filesystem::path relative(named);
    if (relative.is_absolute()) {
        why = "the path " + Quoted(named) + " is absolute; a list names files relative to its own folder.";
        return false;
    }
    std::error_code ec;
    source = std::filesystem::canonical(folder / relative, ec);
    if (ec) {
        why = "the source file " + Quoted((folder / relative).string()) + " could not be read.";
        return false;
    }
    const std::string inside = folder.string() + (folder.string().ends_with('/') ? "" : "/");
    if (!source.string().starts_with(inside)) {
        why = "the path " + Quoted(named) + " leads out of the list's folder " + Quoted(folder.string()) + ".";
        return false;
    }
    return true;
}

bool ReadSources(const std::string& listPath, std::vector<SourceEntry>& out, std::string& error) {
    std::ifstream list(listPath, std::ios::binary);
    if (!list) {
        error = Sentence("The entry list {1} could not be read.", {Quoted(listPath)});
        return false;
    }
    std::error_code ec;
    const std::filesystem::path folder =
        std::filesystem::canonical(std::filesystem::absolute(listPath, ec).parent_path(), ec);
    if (ec) {
        error = Sentence("The folder of the entry list {1} could not be found.", {Quoted(listPath)});
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(list, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t space = line.find(' ');
        const std::string where = listPath + ":" + std::to_string(number);
        if (space == std::string::npos || space == 0 || space + 1 == line.size()) {
            error = where + ": the line does not read \"NAME PATH\".";
            return false;
        }
        SourceEntry entry{line.substr(0, space), {}};
        std::filesystem::path source;
        std::string why;
        if (!SourceInFolder(folder, line.substr(space + 1), source, why)) {
            error = where + ": " + why;
            return false;
        }
        const auto size = std::filesystem::file_size(source, ec);
        if (ec || size > RMX_CONTENT_SIZE_MAX) {
            error = where + ": the source file " + Quoted(source.string()) +
                    (ec ? " could not be read." : " is larger than the content of an infobase may be.");
            return false;
        }
        std::ifstream in(source, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            error = where + ": the source file " + Quoted(source.string()) + " could not be read.";
            return false;
        }
        entry.bytes = text.str();
        out.push_back(std::move(entry));
    }
    return true;
}

} // namespace

int RunMkContent(const std::string& infobasePath, const std::string& title, const std::string& listPath) {
    std::error_code ec;
    if (std::filesystem::symlink_status(infobasePath, ec).type() != std::filesystem::file_type::not_found && !ec)
        return Fail(Sentence("Refused to create infobase file {1}: the file exists already.", {Quoted(infobasePath)}));
    std::string error;
    std::vector<SourceEntry> sources;
    if (!ReadSources(listPath, sources, error))
        return Fail(error);

    SecretLine password;
    if (!ReadPasswordLine("infobase password", password, error))
        return Fail(error);
    if (password.empty())
        return Fail(Sentence("Refused to create infobase file {1}: the password is empty.", {Quoted(infobasePath)}));

    std::vector<RMXCONTENTENTRYA> entries;
    for (const SourceEntry& s : sources)
        entries.push_back({s.name.c_str(), s.bytes.data(), s.bytes.size()});
    StoreSession store;
    if (store.Start(error) != RM_OK)
        return Fail(error);
    int rc = RMX_CreateInfobaseContentA(infobasePath.c_str(), title.c_str(), password.c_str(), entries.data(),
                                        entries.size());
    if (rc != RM_OK)
        return Fail(StoreErrorText(rc));
    return 0;
}
