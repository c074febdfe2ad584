// The lcftool commands. Each gets its checked operands (and options) and returns the exit code:
// 0 success, 1 failure (the message is already on standard error).
#pragma once

#include <string>

int RunCreate(const std::string& lcfPath);
int RunMkInfobase(const std::string& infobasePath, const std::string& title);
int RunMkContent(const std::string& infobasePath, const std::string& title, const std::string& listPath);
int RunPopulate(const std::string& lcfPath, const std::string& contentPath);
int RunDump(const std::string& lcfPath);
int RunCheck(const std::string& lcfPath);
int RunPasswd(const std::string& lcfPath, int level);

// What attach and detach act on: a user (by name) or an infobase (by path) in a licence.
struct Membership {
    std::string licence;
    bool isUser = true;
    std::string member; // the user's name or the infobase file's path
};
int RunAttach(const std::string& lcfPath, const Membership& membership);
int RunDetach(const std::string& lcfPath, const Membership& membership);

// by: "licence", "user" or "infobase"; format: "csv" or "html". The report goes to standard output.
int RunReport(const std::string& lcfPath, const std::string& by, const std::string& format);
