// A real control file in a temporary directory of the test's own, made through the store, with the
// passwords below; message boxes are recorded instead of shown. Everything goes when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lcfdoc.h"
#include "msgbox.h"

constexpr const char* kAdminPassword = "admin-secret";
constexpr const char* kUsersPassword = "users-secret";
constexpr const char* kInfobasePassword = "infobase-secret";

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Changes the file through a store handle of its own, logged in at level 1, and commits.
    void Build(const std::function<void(HLCF)>& steps);
    // A new infobase file in the temporary directory; returns its path.
    std::string MakeInfobase(const std::string& name, const char* pszTitle);
    // A document opened on the file as the framework opens one (path and title set); on failure the
    // document is closed again, as the framework does, and the result is null.
    CLCFDoc* Open() { return Open(m_path); }
    CLCFDoc* Open(const std::string& path);
    // Closes a document as the framework does when its last view goes.
    void Close(CLCFDoc*& pDoc);

    // A licence record with a name and a first text.
    static RMLICENSEA Licence(const char* pszName, const char* pszText1 = "");

    std::string m_dir;
    std::string m_path;
    std::vector<MessageBoxShown> m_shown;
    std::vector<CLCFDoc*> m_open;
};

// Collects what a walk reports.
struct EnumRow {
    std::string name;
    int kind;
    unsigned long id;
    bool operator==(const EnumRow&) const = default;
};
struct EnumRecorder {
    std::vector<EnumRow> rows;
    int nStopAfter = -1; // answer 0 (stop) after this many rows; -1 never stops
    static int Callback(const char* pszName, int nKind, unsigned long dwID, long lContext);
    long Context() { return reinterpret_cast<long>(this); }
};
void PrintTo(const EnumRow& row, std::ostream* os);
