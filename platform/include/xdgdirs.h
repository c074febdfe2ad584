// The user's base directories as the freedesktop rules name them, read from the environment at each call.
#pragma once

#include <string>
#include <vector>

// $XDG_CONFIG_HOME, else ~/.config.
std::string XdgConfigHome();
// $XDG_CONFIG_DIRS (colon-separated, relative entries ignored), else /etc/xdg; most important first.
std::vector<std::string> XdgConfigDirs();
// $XDG_DATA_HOME, else ~/.local/share.
std::string XdgDataHome();
// $XDG_DATA_DIRS, else /usr/local/share and /usr/share; most important first.
std::vector<std::string> XdgDataDirs();
// $XDG_CACHE_HOME, else ~/.cache.
std::string XdgCacheHome();
// $XDG_RUNTIME_DIR when it is an absolute path, else a private directory tolvane-runtime-<uid> in $TMPDIR or
// /tmp (made with mode 0700 when missing). When that one is not a directory of this user it is refused, with a
// message on standard error naming it and its owner, and a private directory under the cache folder named
// after this machine is used instead; "" when neither can be used.
std::string XdgRuntimeDir();

// Makes a directory and its missing parents (new ones with the given mode). True when it exists afterwards.
bool MakeDirectories(const std::string& path, unsigned mode);
