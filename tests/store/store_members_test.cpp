// Every licence's members in one walk (RMX_IterateLicenseMembersA): the same licences, members and orders as
// the per-licence walks, on sound files and on files edited by other tools, and its refusals.
#include "store_test_support.h"

#include <sqlite3.h>

using namespace storetest;

namespace {

// A licence with its members as a walk reported them: names (users) or titles with identities (infobases).
struct LicenceSeen {
    std::string licence;
    std::vector<std::string> names;
    std::vector<std::string> ids; // the identities' bytes
    bool operator==(const LicenceSeen&) const = default;
};

void PrintTo(const LicenceSeen& seen, std::ostream* os) {
    *os << seen.licence << " {";
    for (const std::string& name : seen.names)
        *os << " " << name;
    *os << " }";
}

struct TableSeen {
    int calls = 0;
    std::vector<LicenceSeen> licences;
    std::vector<std::string> entries;
    HLCF closeHandle = 0; // closed by the callback when set
};

void collectTable(long context, const RMXLICENSEMEMBERSA* table) {
    auto* seen = reinterpret_cast<TableSeen*>(context);
    ++seen->calls;
    seen->entries.assign(table->ppszEntries, table->ppszEntries + table->nEntries);
    for (uint32_t k = 0; k < table->nLicenses; ++k) {
        LicenceSeen licence{table->ppszLicenses[k], {}, {}};
        for (uint32_t i = table->pFirst[k]; i < table->pFirst[k + 1]; ++i) {
            const uint32_t entry = table->pMembers[i];
            EXPECT_LT(entry, table->nEntries);
            licence.names.push_back(table->ppszEntries[entry]);
            if (table->pIds) {
                licence.ids.emplace_back(reinterpret_cast<const char*>(&table->pIds[entry]), sizeof(NFOID));
            }
        }
        seen->licences.push_back(std::move(licence));
    }
    // The reading was copied before the call: the file may even go while it lasts.
    if (seen->closeHandle) {
        EXPECT_EQ(RM_CloseLCF(seen->closeHandle), 0);
    }
}

} // namespace

class StoreMembersTest : public StoreTest {
protected:
    // Sales {Manual, archive, Übersicht; bob, Alice, émile, alice, Zed}, Empty {}, Büro {archive; Alice, Zed},
    // support {archive, Manual; zed}, in that order of creation.
    void SetUp() override {
        StoreTest::SetUp();
        m_path = newControlFile();
        m_handle = openAsAdmin(m_path);
        for (const char* licence : {"Sales", "Empty", "Büro", "support"})
            ASSERT_EQ(createLicence(m_handle, licence), 0) << errorText();
        for (auto [file, title] : {std::pair{"m.nfo", "Manual"}, {"a.nfo", "archive"}, {"u.nfo", "Übersicht"}}) {
            NFOID id{};
            ASSERT_EQ(RM_AddInfobaseA(m_handle, "Sales", newInfobaseFile(file, title).c_str(), kInfobasePassword, &id),
                      0)
                << errorText();
            m_ids.push_back(id);
        }
        for (auto [licence, id] : {std::pair{"Büro", 1}, {"support", 1}, {"support", 0}})
            ASSERT_EQ(RM_CopyLicenseInfobasesA(m_handle, licence, "Sales", &m_ids[size_t(id)]), 0) << errorText();
        for (auto [licence, user] : {std::pair{"Sales", "bob"},
                                     {"Sales", "Alice"},
                                     {"Sales", "émile"},
                                     {"Sales", "alice"},
                                     {"Sales", "Zed"},
                                     {"Büro", "Zed"},
                                     {"Büro", "Alice"},
                                     {"support", "zed"}})
            ASSERT_EQ(RM_AddUserA(m_handle, licence, user), 0) << errorText();
        ASSERT_EQ(RM_CommitLCF(m_handle), 0) << errorText();
    }

    // What the per-licence walks report, licence by licence in the order of the licences' walk.
    std::vector<LicenceSeen> perLicence(int members) {
        std::vector<LicenceSeen> all;
        for (const std::string& licence : licences(m_handle)) {
            LicenceSeen seen{licence, {}, {}};
            if (members == RMX_MEMBERS_USERS) {
                seen.names = licenceUsers(m_handle, licence);
            } else {
                std::vector<InfobaseSeen> rows;
                RM_IterateLicenseInfobasesA(m_handle, licence.c_str(), 0, 1, collectInfobase,
                                            reinterpret_cast<long>(&rows));
                for (const InfobaseSeen& row : rows) {
                    seen.names.push_back(row.title);
                    seen.ids.emplace_back(reinterpret_cast<const char*>(&row.id), sizeof(NFOID));
                }
            }
            all.push_back(std::move(seen));
        }
        return all;
    }

    TableSeen wholeFile(int members, int expected = 0) {
        TableSeen seen;
        EXPECT_EQ(RMX_IterateLicenseMembersA(m_handle, members, collectTable, reinterpret_cast<long>(&seen)), expected)
            << errorText();
        return seen;
    }

    // Edits the file with SQLite itself, as another tool would; the store's handle reads it afterwards.
    void editFile(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    std::string m_path;
    HLCF m_handle = 0;
    std::vector<NFOID> m_ids;
};

TEST_F(StoreMembersTest, ReportsWhatThePerLicenceWalksReportInOneCall) {
    // Infobase "archive" is stored under another title in one licence, as an older file of it was named: an
    // entry is an identity with its title. A membership of a licence that is not there, and a user name
    // holding a NUL byte, are what other tools may leave.
    editFile("UPDATE licence_infobase SET title = 'Archive (old)' WHERE licence_id = "
             "(SELECT id FROM licence WHERE name = 'support') AND title = 'archive';"
             "INSERT INTO licence_user VALUES (999, 'ghost');"
             "INSERT INTO licence_user SELECT id, 'nul' || char(0) || 'byte' FROM licence WHERE name = 'Büro';");
    for (const bool inReading : {false, true}) {
        SCOPED_TRACE(inReading ? "inside a read transaction" : "on its own");
        if (inReading) {
            ASSERT_EQ(RMX_BeginReadLCF(m_handle), 0) << errorText();
        }
        for (const int members : {RMX_MEMBERS_USERS, RMX_MEMBERS_INFOBASES}) {
            SCOPED_TRACE(members == RMX_MEMBERS_USERS ? "users" : "infobases");
            const TableSeen seen = wholeFile(members);
            EXPECT_EQ(seen.calls, 1);
            EXPECT_EQ(seen.licences, perLicence(members));
            EXPECT_EQ(RM_GetErrorA(), nullptr);
            // Each entry once.
            std::vector<std::string> entries = seen.entries;
            std::sort(entries.begin(), entries.end());
            EXPECT_EQ(std::adjacent_find(entries.begin(), entries.end()), entries.end());
        }
        if (inReading) {
            ASSERT_EQ(RMX_EndReadLCF(m_handle), 0) << errorText();
        }
    }
    const TableSeen users = wholeFile(RMX_MEMBERS_USERS);
    ASSERT_EQ(users.licences.size(), 4u);
    EXPECT_EQ(users.licences[0].names, (std::vector<std::string>{"Alice", "Zed", "alice", "bob", "émile"}));
    EXPECT_EQ(users.licences[1].names, std::vector<std::string>{}) << "a licence without members is listed";
    EXPECT_EQ(users.licences[2].names, (std::vector<std::string>{"Alice", "Zed", "nul\\x00byte"}));
    EXPECT_EQ(users.entries.size(), 7u) << "Alice and Zed of two licences are one entry each";
}

TEST_F(StoreMembersTest, CallbacksMayCallTheStoreAndAFileWithoutLicencesListsNothing) {
    TableSeen seen;
    seen.closeHandle = m_handle;
    EXPECT_EQ(RMX_IterateLicenseMembersA(m_handle, RMX_MEMBERS_USERS, collectTable, reinterpret_cast<long>(&seen)), 0);
    EXPECT_EQ(seen.licences.size(), 4u);
    EXPECT_EQ(RMX_IterateLicenseMembersA(m_handle, RMX_MEMBERS_USERS, collectTable, reinterpret_cast<long>(&seen)),
              RM_E_NOTFOUND);

    m_path = newControlFile("empty.lcf");
    m_handle = open(m_path);
    for (const int members : {RMX_MEMBERS_USERS, RMX_MEMBERS_INFOBASES})
        EXPECT_EQ(wholeFile(members, RM_NONE).calls, 0);
}

TEST_F(StoreMembersTest, RefusesWhatItCannotWalk) {
    struct Case {
        const char* what;
        int members;
        RMXMEMBERSPROC pfn;
        int expected;
        const char* textPart;
    } cases[] = {
        {"licences as members", 0, collectTable, RM_E_ARGUMENT, "not 0"},
        {"the file as members", 3, collectTable, RM_E_ARGUMENT, "not 3"},
        {"no callback", RMX_MEMBERS_USERS, nullptr, RM_E_ARGUMENT, "callback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableSeen seen;
        EXPECT_EQ(RMX_IterateLicenseMembersA(m_handle, c.members, c.pfn, reinterpret_cast<long>(&seen)), c.expected);
        EXPECT_NE(errorText().find(c.textPart), std::string::npos) << errorText();
        EXPECT_EQ(seen.calls, 0);
    }
    TableSeen seen;
    EXPECT_EQ(RMX_IterateLicenseMembersA(12345, RMX_MEMBERS_USERS, collectTable, reinterpret_cast<long>(&seen)),
              RM_E_NOTFOUND);
    EXPECT_EQ(seen.calls, 0);
}

TEST_F(StoreMembersTest, ATitleStoredAsABlobFailsTheInfobasesWhichEachLicencesWalkThenAnswers) {
    // SQLite orders a blob after every text: the licence's own walk lists it last, by its bytes it would not be.
    editFile("UPDATE licence_infobase SET title = CAST('Aaa' AS BLOB) WHERE licence_id = "
             "(SELECT id FROM licence WHERE name = 'Sales') AND title = 'Übersicht'");
    const TableSeen infobases = wholeFile(RMX_MEMBERS_INFOBASES, RM_E_FORMAT);
    EXPECT_EQ(infobases.calls, 0);
    EXPECT_NE(errorText().find("\"Aaa\" is not stored as text"), std::string::npos) << errorText();
    EXPECT_EQ(perLicence(RMX_MEMBERS_INFOBASES)[0].names, (std::vector<std::string>{"Manual", "archive", "Aaa"}));
}

TEST_F(StoreMembersTest, ADamagedIdentityFailsTheInfobasesAndNamesItsLicence) {
    // An identity of zeros names no infobase file (the schema lets no other length in).
    editFile("UPDATE licence_infobase SET identity = zeroblob(16) WHERE licence_id = "
             "(SELECT id FROM licence WHERE name = 'Büro')");
    ASSERT_EQ(RMX_BeginReadLCF(m_handle), 0) << errorText();
    const TableSeen infobases = wholeFile(RMX_MEMBERS_INFOBASES, RM_E_FORMAT);
    EXPECT_EQ(infobases.calls, 0) << "a failure reports no rows";
    EXPECT_NE(errorText().find("Büro"), std::string::npos) << errorText();
    EXPECT_NE(errorText().find(m_path), std::string::npos) << errorText();
    EXPECT_NE(errorText().find("damaged"), std::string::npos) << errorText();
    // The licence's own walk fails alike; the users are sound, and read again after the failed walk.
    std::vector<InfobaseSeen> rows;
    EXPECT_EQ(RM_IterateLicenseInfobasesA(m_handle, "Büro", 0, 1, collectInfobase, reinterpret_cast<long>(&rows)),
              RM_E_FORMAT);
    EXPECT_EQ(wholeFile(RMX_MEMBERS_USERS).licences, perLicence(RMX_MEMBERS_USERS));
    ASSERT_EQ(RMX_EndReadLCF(m_handle), 0) << errorText();
}

namespace {
// A reading whose callback reads the other kind of members before it looks at its own.
struct NestedSeen {
    HLCF handle = 0;
    int members = 0;
    TableSeen outer, inner;
};

void collectAfterNestedReading(long context, const RMXLICENSEMEMBERSA* table) {
    auto* seen = reinterpret_cast<NestedSeen*>(context);
    const int other = seen->members == RMX_MEMBERS_USERS ? RMX_MEMBERS_INFOBASES : RMX_MEMBERS_USERS;
    EXPECT_EQ(RMX_IterateLicenseMembersA(seen->handle, other, collectTable, reinterpret_cast<long>(&seen->inner)), 0);
    collectTable(reinterpret_cast<long>(&seen->outer), table);
}
} // namespace

TEST_F(StoreMembersTest, EachReadingReportsItsOwnRowsAfterChangesFailuresAndReadingsInsideItsCallback) {
    const auto expectAsPerLicence = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const int members : {RMX_MEMBERS_INFOBASES, RMX_MEMBERS_USERS, RMX_MEMBERS_INFOBASES})
            EXPECT_EQ(wholeFile(members).licences, perLicence(members));
    };
    expectAsPerLicence("one kind after the other");
    // Fewer licences, members and entries than the reading before.
    ASSERT_EQ(RM_RemoveLicenseA(m_handle, "Sales"), 0) << errorText();
    ASSERT_EQ(RM_RemoveUserA(m_handle, "Büro", "Alice"), 0) << errorText();
    ASSERT_EQ(RM_CommitLCF(m_handle), 0) << errorText();
    expectAsPerLicence("after changes");
    EXPECT_EQ(wholeFile(RMX_MEMBERS_USERS).entries, (std::vector<std::string>{"Zed", "zed"}));
    EXPECT_EQ(wholeFile(RMX_MEMBERS_INFOBASES).entries, (std::vector<std::string>{"archive", "Manual"}));

    // A reading that fails part of the way leaves nothing of its rows to the next.
    editFile("UPDATE licence_infobase SET identity = zeroblob(16) WHERE licence_id = "
             "(SELECT id FROM licence WHERE name = 'support') AND title = 'archive'");
    EXPECT_EQ(wholeFile(RMX_MEMBERS_INFOBASES, RM_E_FORMAT).calls, 0);
    EXPECT_EQ(wholeFile(RMX_MEMBERS_USERS).licences, perLicence(RMX_MEMBERS_USERS));
    editFile("DELETE FROM licence_infobase WHERE identity = zeroblob(16)");
    expectAsPerLicence("after a failed reading");

    for (const int members : {RMX_MEMBERS_USERS, RMX_MEMBERS_INFOBASES}) {
        SCOPED_TRACE(members == RMX_MEMBERS_USERS ? "users, infobases inside" : "infobases, users inside");
        NestedSeen seen{m_handle, members, {}, {}};
        EXPECT_EQ(
            RMX_IterateLicenseMembersA(m_handle, members, collectAfterNestedReading, reinterpret_cast<long>(&seen)), 0);
        EXPECT_EQ(seen.outer.licences, perLicence(members));
        EXPECT_EQ(seen.inner.licences,
                  perLicence(members == RMX_MEMBERS_USERS ? RMX_MEMBERS_INFOBASES : RMX_MEMBERS_USERS));
    }
}
