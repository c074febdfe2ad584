// The content file of "lcftool populate": the licences to add, each with its texts, users and infobases.
//   {"licences":[{"name":"…","texts":["…",…],"users":["…"],"infobases":[{"path":"…","password":"…"}]}]}
#pragma once

#include <array>
#include <string>
#include <vector>

struct ContentInfobase {
    std::string path; // resolved against the content file's folder when relative
    std::string password;
};

struct ContentLicence {
    std::string name;
    std::array<std::string, 4> texts; // the licence record's four text fields; missing ones are empty
    std::vector<std::string> users;
    std::vector<ContentInfobase> infobases;
};

// The content's infobase passwords are wiped when it goes away.
struct PopulateContent {
    PopulateContent() = default;
    PopulateContent(const PopulateContent&) = delete;
    PopulateContent& operator=(const PopulateContent&) = delete;
    ~PopulateContent();

    std::vector<ContentLicence> licences;
};

// Reads and checks the whole content file before anything touches the store: JSON syntax, the shape
// above, no unknown keys, no NUL inside a text, texts that fit their record fields. On failure sets
// error to a sentence naming the file and the entry; never echoes an infobase password.
bool LoadPopulateContent(const std::string& contentPath, PopulateContent& content, std::string& error);
