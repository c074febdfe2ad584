// The lcftool commands. Each gets its checked operands (and options) and returns the exit code:
// 0 success, 1 failure (the message is already on standard error).
#pragma once

#include <string>

int RunCreate(const std::string& lcfPath);
int RunMkInfobase(const std::string& infobasePath, const std::string& title);
int RunPopulate(const std::string& lcfPath, const std::string& contentPath);
int RunDump(const std::string& lcfPath);
int RunCheck(const std::string& lcfPath);
