// A small initialisation file: [sections] of key=value lines, read whole and written back atomically.
#pragma once

#include <string>
#include <utility>
#include <vector>

class ProfileFile {
public:
    explicit ProfileFile(std::string path) : m_path(std::move(path)) {}
    bool Get(const std::string& section, const std::string& key, std::string& value) const;
    // An empty value with erase set removes the key.
    bool Set(const std::string& section, const std::string& key, const std::string& value, bool erase = false);

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::vector<Section> Read() const;
    bool Write(const std::vector<Section>& sections) const;
    std::string m_path;
};
