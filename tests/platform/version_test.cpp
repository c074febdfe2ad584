/*
 * Checks the version calls against a built executable: the block is read out of its file and
 * queried by key path. ReadBlock asks for the size first and then loads that many bytes, and Query
 * turns one lookup into a string, so the tests compare plain text. The remaining tests hand over a
 * buffer smaller than the block, and paths that hold no block, where the size is 0 and
 * GetLastError gives the reason.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lasterror.h"
#include "test_env.h"
#include "version.h"

namespace {

std::vector<char> ReadBlock(const char* path) {
    // Starts at 1 so that the check below shows the call writing a 0, not a zero that was there
    // before.
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoA(path, 0, size, block.data()))
        block.clear();
    return block;
}

std::string Query(const void* block, const char* key) {
    void* value = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(block, key, &value, &len))
        return "<none>";
    // len counts the characters without a terminating zero: "4.0.1" compares equal only when it is
    // 5.
    return std::string(static_cast<const char*>(value), len);
}

} // namespace

TEST(VersionBlock, IsReadBackFromTheExecutablesFile) {
    std::vector<char> block = ReadBlock(VERSION_PROBE_PATH);
    ASSERT_FALSE(block.empty()) << GetLastError();
    EXPECT_EQ(Query(block.data(), "\\StringFileInfo\\040904b0\\ProductVersion"), "4.0.1");
    EXPECT_EQ(Query(block.data(), "\\StringFileInfo\\040904b0\\LegalCopyright"),
              "© 2024 Velmor \"Systems\" & Co. \\ all rights reserved");
    EXPECT_EQ(Query(block.data(), "\\stringfileinfo\\040904B0\\productname"), "Probe");
    EXPECT_EQ(Query(block.data(), "\\StringFileInfo\\040704b0\\ProductVersion"), "4.0.1 (deutsch)");
    EXPECT_EQ(Query(block.data(), "\\StringFileInfo\\040904b0\\FileDescription"), "<none>");
    EXPECT_EQ(Query(block.data(), "\\StringFileInfo\\040904b0"), "<none>");

    void* value = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &len));
    ASSERT_EQ(len, 4u);
    const auto* words = static_cast<const unsigned char*>(value);
    // Put together from single bytes, low byte first, so 09 04 gives 0x0409 on a host of either
    // byte order.
    EXPECT_EQ(words[0] | words[1] << 8, 0x0409);
    EXPECT_EQ(words[2] | words[3] << 8, 0x04b0);
}

TEST(VersionBlock, ACutBufferGivesWhatFitsAndNothingBeyond) {
    DWORD size = GetFileVersionInfoSizeA(VERSION_PROBE_PATH, nullptr);
    ASSERT_GT(size, 40u);
    // With 30 bytes missing the load still succeeds and the 040904b0 table answers, but the
    // 040704b0 value must be reported as absent.
    std::vector<char> block(size - 30);
    ASSERT_TRUE(GetFileVersionInfoA(VERSION_PROBE_PATH, 0, static_cast<DWORD>(block.size()), block.data()));
    EXPECT_EQ(Query(block.data(), "\\StringFileInfo\\040904b0\\ProductVersion"), "4.0.1");
    EXPECT_EQ(Query(block.data(), "\\StringFileInfo\\040704b0\\ProductVersion"), "<none>");
}

TEST(VersionBlock, FilesWithoutABlockHaveSizeZero) {
    test_env::TempDir dir;
    test_env::WriteFile(dir / "text", "\x7f"
                                      "ELF but not really, and too short for its headers");
    struct Row {
        std::string path;
        DWORD error;
    } rows[] = {
        {TEST_MODULE_PATH, ERROR_RESOURCE_DATA_NOT_FOUND},
        {dir / "text", ERROR_RESOURCE_DATA_NOT_FOUND},
        {dir / "missing", ERROR_FILE_NOT_FOUND},
        {dir.path(), static_cast<DWORD>(EISDIR)},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GetFileVersionInfoSizeA(r.path.c_str(), nullptr), 0u) << r.path;
        EXPECT_EQ(GetLastError(), r.error) << r.path;
    }
}
