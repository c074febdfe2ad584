// What a built binary's ELF headers say about how it loads: its run path, needed libraries, hardening.
#pragma once

#include <set>
#include <string>
#include <vector>

struct ElfFacts {
    bool readable = false;
    bool sharedObject = false; // ET_DYN: a library or a position-independent executable
    bool pieFlag = false;      // DF_1_PIE
    bool hasInterpreter = false;
    bool bindNow = false;             // DF_BIND_NOW or DF_1_NOW
    bool relro = false;               // a PT_GNU_RELRO segment
    std::vector<std::string> runPath; // DT_RUNPATH and DT_RPATH, split at ':'
    std::vector<std::string> needed;
    std::set<std::string> undefinedSymbols;
};

ElfFacts ReadElfFacts(const std::string& path);
