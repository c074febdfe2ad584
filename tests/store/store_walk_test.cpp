// The enumerations: 0 when an entry was visited (also when the callback stopped), 2 when there was none,
// orders, the selection arguments, and callbacks that call the store.
#include "store_test_support.h"

#include <functional>

using namespace storetest;

namespace {

// Counts calls in the int the context points at; stops (returns 0) when it reaches the limit.
struct Counter {
    int calls = 0;
    int stopAt = 0; // 0: never stop
};
// The context is the Counter's address carried in a long, so long must be as wide as a pointer.
// The count is raised before it is compared: with stopAt 1 the first call compares 1 with 1 and
// returns 0, with stopAt 0 it compares 1 with 0 and goes on.
int countName(long context, const char*) {
    auto* counter = reinterpret_cast<Counter*>(context);
    return ++counter->calls != counter->stopAt;
}
int countInfobase(long context, const NFOID*, const char*) {
    return countName(context, nullptr);
}

} // namespace

class StoreWalkTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        m_path = newControlFile();
        m_handle = openAsAdmin(m_path);
    }
    std::string m_path;
    HLCF m_handle = 0;
    NFOID m_id{{1, 2, 3, 4}}; // no licence includes it until the first infobase is added
};

TEST_F(StoreWalkTest, ResultsFollowTheContract) {
    // Every walk, run with a callback counter.
    const std::vector<std::pair<const char*, std::function<int(Counter&)>>> walks = {
        {"licences", [&](Counter& c) { return RM_IterateLicensesA(m_handle, "*", "", 0, 1, countName, (long)&c); }},
        {"users", [&](Counter& c) { return RM_IterateUsersA(m_handle, "*", "", 0, 1, countName, (long)&c); }},
        {"infobases", [&](Counter& c) { return RM_IterateInfobasesA(m_handle, 0, 1, countInfobase, (long)&c); }},
        {"licence users",
         [&](Counter& c) { return RM_IterateLicenseUsersA(m_handle, "L", "*", "", 0, 1, countName, (long)&c); }},
        {"licence infobases",
         [&](Counter& c) { return RM_IterateLicenseInfobasesA(m_handle, "L", 0, 1, countInfobase, (long)&c); }},
        {"user licences", [&](Counter& c) { return RM_IterateUserLicensesA(m_handle, "u1", countName, (long)&c); }},
        {"infobase licences",
         [&](Counter& c) { return RM_IterateInfobaseLicensesA(m_handle, &m_id, countName, (long)&c); }},
    };
    // Nothing yet: only the licence walks of a missing licence fail, the others find nothing.
    for (const auto& [what, walk] : walks) {
        SCOPED_TRACE(what);
        Counter counter;
        // The trailing space matters: it picks "licence users" and "licence infobases", which name
        // the licence L that does not exist yet, but not "licences".
        const bool needsLicence = std::string(what).starts_with("licence ");
        EXPECT_EQ(walk(counter), needsLicence ? RM_E_NOTFOUND : RM_NONE) << errorText();
        EXPECT_EQ(counter.calls, 0);
    }
    ASSERT_EQ(createLicence(m_handle, "L"), 0) << errorText();
    {
        Counter counter;
        // Indexes 3 and 4 are the two walks of L, so these lines and expectedCalls below depend on
        // the order of the table.
        EXPECT_EQ(walks[3].second(counter), RM_NONE) << "an empty licence";
        EXPECT_EQ(walks[4].second(counter), RM_NONE);
    }
    ASSERT_EQ(createLicence(m_handle, "M"), 0) << errorText();
    for (const char* user : {"u1", "u2", "u3"})
        ASSERT_EQ(RM_AddUserA(m_handle, "L", user), 0) << errorText();
    ASSERT_EQ(RM_AddUserA(m_handle, "M", "u1"), 0) << errorText();
    for (const char* file : {"a.nfo", "b.nfo"}) {
        const std::string path = newInfobaseFile(file, file);
        // Each pass writes the new infobase's id to m_id, so b.nfo's is left after the loop. The
        // lambdas capture by reference and therefore use that id in the last walk.
        ASSERT_EQ(RM_AddInfobaseA(m_handle, "L", path.c_str(), kInfobasePassword, &m_id), 0) << errorText();
    }
    ASSERT_EQ(RM_CopyLicenseInfobasesA(m_handle, "M", "L", &m_id), 0) << errorText();

    // In table order: licences L and M; users u1 to u3, with u1 counted once although both
    // licences have it; two infobases; three users and two infobases in L; two licences for u1 and
    // two for m_id.
    const int expectedCalls[] = {2, 3, 2, 3, 2, 2, 2};
    for (size_t i = 0; i < walks.size(); ++i) {
        SCOPED_TRACE(walks[i].first);
        // stopped has stopAt 1, so its callback returns 0 on the first entry although each walk
        // has at least two to offer.
        Counter all, stopped{0, 1};
        EXPECT_EQ(walks[i].second(all), 0) << errorText();
        EXPECT_EQ(all.calls, expectedCalls[i]);
        EXPECT_EQ(walks[i].second(stopped), 0) << "a stopped walk visited an entry";
        EXPECT_EQ(stopped.calls, 1);
        EXPECT_EQ(RM_GetErrorA(), nullptr);
    }
}

TEST_F(StoreWalkTest, SelectionsOtherThanEveryEntryAreRefused) {
    ASSERT_EQ(createLicence(m_handle, "L"), 0) << errorText();
    Counter counter;
    EXPECT_EQ(RM_IterateLicensesA(m_handle, nullptr, nullptr, 0, 1, countName, (long)&counter), 0);
    EXPECT_EQ(RM_IterateLicensesA(m_handle, "", "", 0, 1, countName, (long)&counter), 0);
    // L* would match the one licence there is, yet it is refused rather than applied.
    EXPECT_EQ(RM_IterateLicensesA(m_handle, "L*", "", 0, 1, countName, (long)&counter), RM_E_ARGUMENT);
    EXPECT_EQ(RM_IterateLicensesA(m_handle, "*", "x", 0, 1, countName, (long)&counter), RM_E_ARGUMENT);
    EXPECT_EQ(RM_IterateLicensesA(m_handle, "*", "", 1, 1, countName, (long)&counter), RM_E_ARGUMENT);
    EXPECT_EQ(RM_IterateInfobasesA(m_handle, 0, 0, countInfobase, (long)&counter), RM_E_ARGUMENT);
    EXPECT_EQ(RM_IterateLicensesA(m_handle, "*", "", 0, 1, nullptr, 0), RM_E_ARGUMENT);
    // Just the two accepted walks reached the callback, once each for L; the refused ones returned
    // without visiting anything.
    EXPECT_EQ(counter.calls, 2);
}

TEST_F(StoreWalkTest, LicencesComeInCreationOrder) {
    for (const char* name : {"b", "a", "c"})
        ASSERT_EQ(createLicence(m_handle, name), 0) << errorText();
    // Removing and re-creating a moves it to the end: b, a, c becomes b, c and then b, c, a.
    // Sorting by name or reusing the old place would give another order.
    ASSERT_EQ(RM_RemoveLicenseA(m_handle, "a"), 0) << errorText();
    ASSERT_EQ(createLicence(m_handle, "a"), 0) << errorText();
    for (const char* name : {"b", "c", "a"})
        ASSERT_EQ(RM_AddUserA(m_handle, name, "u"), 0) << errorText();
    EXPECT_EQ(licences(m_handle), (std::vector<std::string>{"b", "c", "a"}));
    std::vector<std::string> names;
    RM_IterateUserLicensesA(m_handle, "u", collectName, reinterpret_cast<long>(&names));
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "a"}));
}

namespace {

// One object serves the outer and the inner walk: visitLicence passes on its own context, so
// detachUser finds the handle and the licence there, and both append to seen in call order.
struct NestedContext {
    HLCF handle;
    std::string licence; // the licence whose users are being walked
    std::vector<std::string> seen;
};

// For each licence: read it, walk its users, and detach each user while that walk is still running.
int detachUser(long context, const char* user) {
    auto* nested = reinterpret_cast<NestedContext*>(context);
    nested->seen.push_back(std::string("user ") + user);
    // A failed removal returns 0 and ends the user walk, so later users would be missing from
    // seen.
    return RM_RemoveUserA(nested->handle, nested->licence.c_str(), user) == 0;
}
int visitLicence(long context, const char* licence) {
    auto* nested = reinterpret_cast<NestedContext*>(context);
    RMLICENSEA record;
    record.dwSize = sizeof record;
    if (RM_ReadLicenseA(nested->handle, licence, &record) != 0)
        return 0;
    nested->seen.push_back(std::string("licence ") + record.szName);
    // Set before the inner walk, because detachUser is told the user's name but not the licence.
    nested->licence = licence;
    RM_IterateLicenseUsersA(nested->handle, licence, "*", "", 0, 1, detachUser, context);
    return 1;
}
int closeDuringWalk(long context, const char*) {
    auto* nested = reinterpret_cast<NestedContext*>(context);
    nested->seen.push_back(std::to_string(RM_CloseLCF(nested->handle)));
    return 1;
}

} // namespace

TEST_F(StoreWalkTest, CallbacksMayCallTheStore) {
    for (const char* licence : {"L", "M"}) {
        ASSERT_EQ(createLicence(m_handle, licence), 0) << errorText();
        for (const char* user : {"u1", "u2"})
            ASSERT_EQ(RM_AddUserA(m_handle, licence, user), 0) << errorText();
    }
    NestedContext nested{m_handle, {}, {}};
    EXPECT_EQ(RM_IterateLicensesA(m_handle, "*", "", 0, 1, visitLicence, (long)&nested), 0);
    EXPECT_EQ(nested.seen,
              (std::vector<std::string>{"licence L", "user u1", "user u2", "licence M", "user u1", "user u2"}));
    // detachUser emptied both licences, and a user whom no licence holds is no longer listed.
    EXPECT_TRUE(users(m_handle).empty());

    // A callback that closes the very file being walked.
    nested.seen.clear();
    EXPECT_EQ(RM_IterateLicensesA(m_handle, "*", "", 0, 1, closeDuringWalk, (long)&nested), 0);
    // The walk goes on to M after the callback for L closed the file: the first close gives 0, the
    // second no longer finds the handle.
    EXPECT_EQ(nested.seen, (std::vector<std::string>{"0", std::to_string(RM_E_NOTFOUND)}));
}
