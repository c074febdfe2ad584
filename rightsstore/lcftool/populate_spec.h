// The spec file of "lcftool populate": the licences to add, each with its texts, users and infobases.
//   {"licences":[{"name":"…","texts":["…",…],"users":["…"],"infobases":[{"path":"…","password":"…"}]}]}
#pragma once

#include <array>
#include <string>
#include <vector>

struct SpecInfobase {
    std::string path; // resolved against the spec file's folder when relative
    std::string password;
};

struct SpecLicence {
    std::string name;
    std::array<std::string, 4> texts; // the licence record's four text fields; missing ones are empty
    std::vector<std::string> users;
    std::vector<SpecInfobase> infobases;
};

// The spec's infobase passwords are wiped when it goes away.
struct PopulateSpec {
    PopulateSpec() = default;
    PopulateSpec(const PopulateSpec&) = delete;
    PopulateSpec& operator=(const PopulateSpec&) = delete;
    ~PopulateSpec();

    std::vector<SpecLicence> licences;
};

// Reads and checks the whole spec file before anything touches the store: JSON syntax, the shape
// above, no unknown keys, no NUL inside a text, texts that fit their record fields. On failure sets
// error to a sentence naming the file and the entry; never echoes an infobase password.
bool LoadPopulateSpec(const std::string& specPath, PopulateSpec& spec, std::string& error);
