// Temporary directories and environment settings that a test makes and undoes itself.
#pragma once

#include <optional>
#include <string>

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Sets (or, with nullopt, unsets) an environment variable and restores the old value afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Every XDG directory (the runtime directory included) in one temporary directory, and English messages,
// so that parallel tests never see each other's registry, profile, file types or DDE services.
struct IsolatedEnvironment {
    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir / "config"};
    ScopedEnv configDirs{"XDG_CONFIG_DIRS", dir / "etc-xdg"};
    ScopedEnv data{"XDG_DATA_HOME", dir / "data"};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir / "runtime"};
    ScopedEnv lcAll{"LC_ALL", std::nullopt};
    ScopedEnv lcMessages{"LC_MESSAGES", std::nullopt};
    ScopedEnv lang{"LANG", std::string("en_US.UTF-8")};
};
