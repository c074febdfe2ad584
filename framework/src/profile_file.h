// A small initialisation file: [sections] of key=value lines, read whole and written back atomically.
#pragma once

#include <string>
#include <utility>
#include <vector>

class ProfileFile {
public:
    explicit ProfileFile(std::string path) : m_path(std::move(path)) {}
    bool Get(const std::string& section, const std::string& key, std::string& value) const;
    // Every key=value line of a section, in file order, from one reading of the file.
    std::vector<std::pair<std::string, std::string>> Entries(const std::string& section) const;
    // An empty value with erase set removes the key.
    bool Set(const std::string& section, const std::string& key, const std::string& value, bool erase = false);
    struct Change {
        std::string key;
        std::string value;
        bool erase = false;
    };
    // Several keys of a section at once, with one reading and one writing of the file.
    bool Set(const std::string& section, const std::vector<Change>& changes);

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::vector<Section> Read() const;
    bool Write(const std::vector<Section>& sections) const;
    std::string m_path;
};
