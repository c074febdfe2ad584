// LoadStringA, LoadResString and document strings against a compiled test library.
#include <cstring>
#include <string>

#include "module_fixture.h"
#include "resource.h"

namespace {

// One small library supplies strings that are read through the buffer call, the std::string
// loaders and the lookup of document string parts. The tests fix how text is cut to a capacity,
// what is left in the output after a failure, and that the short form of LoadResString depends on
// the handle set with AfxSetResourceHandle.
struct LoadStringCase {
    unsigned id;
    int cchMax;
    int expectedLength;
    const char* expectedText;
};

class StringLoading : public ::testing::Test {
protected:
    LoadedModule module{"restest_strings.dll"};
};

TEST_F(StringLoading, LoadStringACopiesWholeCharactersWithinTheCapacity) {
    ASSERT_NE(module.handle(), nullptr);
    // Capacity counts bytes including the terminator, and a character is not split. "a€b" is 1 + 3
    // + 1 bytes: capacity 5 leaves room for 4 and gives "a€", while capacity 4 leaves room for 3
    // and gives just "a".
    const LoadStringCase cases[] = {
        {1, 10, 3, "abc"}, {1, 4, 3, "abc"}, {1, 3, 2, "ab"}, {1, 1, 0, ""},   {2, 6, 5, "a€b"}, {2, 5, 4, "a€"},
        {2, 4, 1, "a"},    {2, 2, 1, "a"},   {3, 5, 4, "😀"},  {3, 4, 0, ""},   {3, 6, 5, "😀x"},  {4, 7, 6, "grüß"},
        {4, 6, 4, "grü"},  {4, 5, 4, "grü"}, {4, 4, 2, "gr"}, {99, 10, 0, ""},
    };
    for (const LoadStringCase& c : cases) {
        char buf[32];
        // The filler makes a write beyond the capacity visible in the byte at cchMax.
        std::memset(buf, 'X', sizeof buf);
        int n = LoadStringA(module.handle(), c.id, buf, c.cchMax);
        EXPECT_EQ(n, c.expectedLength) << "string " << c.id << ", capacity " << c.cchMax;
        EXPECT_STREQ(buf, c.expectedText) << "string " << c.id << ", capacity " << c.cchMax;
        EXPECT_EQ(buf[c.cchMax], 'X') << "wrote past the capacity: string " << c.id << ", capacity " << c.cchMax;
    }
}

TEST_F(StringLoading, LoadStringARefusesMissingBufferOrModule) {
    char buf[4] = {'X', 'X', 'X', 'X'};
    EXPECT_EQ(LoadStringA(module.handle(), 1, buf, 0), 0);
    // With capacity 0 there is no room even for a terminator, so the buffer stays untouched.
    EXPECT_EQ(buf[0], 'X');
    EXPECT_EQ(LoadStringA(module.handle(), 1, nullptr, 10), 0);
    EXPECT_EQ(LoadStringA(nullptr, 1, buf, 4), 0);
    // With room available, a failed load still ends the buffer as an empty string.
    EXPECT_STREQ(buf, "");
    // The executable itself is a module without resources.
    EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 1, buf, 4), 0);
}

TEST_F(StringLoading, EscapesAndJoinedTextsArriveAsWritten) {
    std::string s;
    ASSERT_TRUE(LoadResString(module.handle(), 5, s));
    EXPECT_EQ(s, "one two");
    ASSERT_TRUE(LoadResString(module.handle(), 6, s));
    EXPECT_EQ(s, "tab\there, quote \"q\", new\nline, back\\slash, \"doubled\"");
    EXPECT_FALSE(LoadResString(module.handle(), 7, s));
    // The text of string 6 must not survive the failed load.
    EXPECT_EQ(s, "");
}

TEST_F(StringLoading, LoadResStringReadsFromTheFrameworkResourceHandle) {
    AfxSetResourceHandle(module.handle());
    EXPECT_EQ(LoadResString(IDS_GUEST_NAME), "Gast");
    EXPECT_EQ(LoadResString(12345), "");
    // The handle is global and the fixture frees the library afterwards, so it must not stay set
    // for later tests.
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(LoadResString(IDS_GUEST_NAME), "");
}

TEST_F(StringLoading, DocumentStringPartsByIndex) {
    std::string part;
    // A part that is not available gives false without hiding the others of the same string.
    EXPECT_FALSE(LoadDocStringPart(module.handle(), IDR_LCFTYPE, DocStringWindowTitle, part));
    EXPECT_TRUE(LoadDocStringPart(module.handle(), IDR_LCFTYPE, DocStringDocName, part));
    EXPECT_EQ(part, "Doc");
    EXPECT_TRUE(LoadDocStringPart(module.handle(), IDR_LCFTYPE, DocStringFileNewName, part));
    EXPECT_EQ(part, "File new");
    EXPECT_TRUE(LoadDocStringPart(module.handle(), IDR_LCFTYPE, DocStringFilterExt, part));
    EXPECT_EQ(part, ".x");
    EXPECT_FALSE(LoadDocStringPart(module.handle(), IDR_LCFTYPE, DocStringRegFileTypeId, part));
    EXPECT_FALSE(LoadDocStringPart(module.handle(), IDR_LCFFORMTYPE, DocStringFileNewName, part));
    // The ".x" from the last successful call must be gone after the failures.
    EXPECT_EQ(part, "");
    EXPECT_FALSE(LoadDocStringPart(module.handle(), 999, DocStringDocName, part));
}

} // namespace
