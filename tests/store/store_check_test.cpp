// The soundness check: a file of ours whose content breaks the store's invariants is reported with what is
// wrong, even where SQLite itself finds nothing amiss.
#include "store_test_support.h"

#include <sqlite3.h>

using namespace storetest;

// For each case a small control file is built through the store's own calls and must pass the
// check. One SQL statement on a direct SQLite connection then breaks it, and the check must fail
// and name both the file and the fault. Since the file passed before the edit, the report can only
// come from that edit.
class StoreCheckTest : public StoreTest {};

TEST_F(StoreCheckTest, BrokenInvariantsAreNamed) {
    // Must be in force before the files are made: the costly verifier case replaces ",t=2,", which
    // a cheaper verifier does not contain.
    const FullHashCost fullCost;
    struct Case {
        const char* what;
        const char* sql;
        const char* textPart;
    };
    // The statements count on the licence created in the loop having number 1, and on no licence
    // having number 999.
    const Case cases[] = {
        {"membership of a missing licence", "INSERT INTO licence_user VALUES (999, 'ghost')",
         "name a licence that does not exist"},
        {"infobase of a missing licence",
         "INSERT INTO licence_infobase VALUES (999, zeroblob(16), 'Title', '/tmp/x.nfo')",
         "name a licence that does not exist"},
        {"user name with a control character", "INSERT INTO licence_user VALUES (1, 'tab' || char(9))",
         "control character"},
        {"user name stored as a blob", "INSERT INTO licence_user VALUES (1, x'414243')", "not stored as text"},
        {"missing password", "DELETE FROM access_level WHERE level = 2", "no password for level 2"},
        {"password in clear", "UPDATE access_level SET password_hash = 'secret' WHERE level = 1",
         "level 1 is missing or malformed"},
        {"costly password verifier",
         "UPDATE access_level SET password_hash = replace(password_hash, ',t=2,', ',t=4000000000,') WHERE level = 1",
         "verifier of level 1 asks for another hashing cost"},
        {"name and record disagree", "UPDATE licence SET name = 'Other'", "carries another name"},
        {"infobase without a title", "INSERT INTO licence_infobase VALUES (1, zeroblob(16), '', '/tmp/x.nfo')",
         "Infobase title is empty"},
    };
    // Gives each case its own file, check0.lcf to check8.lcf, so that no damage carries over.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = newControlFile("check" + std::to_string(n++) + ".lcf");
        const HLCF handle = openAsAdmin(path);
        ASSERT_EQ(createLicence(handle, "Sales"), 0) << errorText();
        ASSERT_EQ(RM_AddUserA(handle, "Sales", "alice"), 0) << errorText();
        ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
        ASSERT_EQ(RM_CloseLCF(handle), 0);
        ASSERT_EQ(RMX_CheckLCFA(path.c_str()), 0) << errorText();

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // EXPECT instead of ASSERT, so the connection is closed even when the statement fails.
        EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);

        EXPECT_EQ(RMX_CheckLCFA(path.c_str()), RM_E_FORMAT);
        EXPECT_NE(errorText().find(path + " is not sound"), std::string::npos) << errorText();
        EXPECT_NE(errorText().find(c.textPart), std::string::npos) << errorText();
    }
}
