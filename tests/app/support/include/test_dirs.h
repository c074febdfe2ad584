// The environment a test of the program runs in, made and undone by the test itself.
#pragma once

#include <sys/stat.h>

#include <filesystem>

#include "test_env.h"

using test_env::ScopedEnv;
using test_env::TempDir;

// Every XDG directory (the runtime directory included) in one temporary directory, and English messages,
// so that parallel tests never see each other's registry, profile, file types or DDE services.
struct IsolatedEnvironment {
    IsolatedEnvironment() {
        // The runtime directory must be private to its user.
        std::filesystem::create_directories(dir / "runtime");
        chmod((dir / "runtime").c_str(), 0700);
    }
    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir / "config"};
    ScopedEnv configDirs{"XDG_CONFIG_DIRS", dir / "etc-xdg"};
    ScopedEnv data{"XDG_DATA_HOME", dir / "data"};
    // The system's data folders too: a tolvane package installed on the machine must not change a test.
    ScopedEnv dataDirs{"XDG_DATA_DIRS", dir / "usr-share"};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir / "runtime"};
    ScopedEnv lcAll{"LC_ALL", std::nullopt};
    ScopedEnv lcMessages{"LC_MESSAGES", std::nullopt};
    ScopedEnv lang{"LANG", std::string("en_US.UTF-8")};
};
