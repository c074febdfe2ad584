/*
 * Drives the Reg* calls and checks them against the ini files they stand on. Each test first
 * builds an IsolatedXdg, so keys land in files below its folder: the current user's hive in
 * config/Velmor/registry.ini, the classes root in config/Velmor/classes.ini over a system layer in
 * etc-xdg/Velmor/classes.ini. Some tests go through the calls and then read the file back; others
 * write the file by hand first and look at what the calls make of it. SetText and GetText carry
 * the text values between the two.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "registry.h"
#include "test_env.h"

using test_env::IsolatedXdg;

namespace {

// The stored size counts the terminating NUL, so "1031" goes in as 5 bytes; GetText takes that
// byte off again. A null name addresses the key's default value.
LONG SetText(HKEY key, const char* name, const std::string& value) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
}

// Reads a text value with a buffer of the given size; returns the code and fills text on success.
LONG GetText(HKEY key, const char* name, std::string& text, DWORD bufSize = 1024, DWORD* needed = nullptr) {
    // The buffer starts as 0x7f bytes, not zeros, so the NUL check below passes only when the call
    // itself has written the terminator.
    std::string buf(bufSize, '\x7f');
    DWORD type = REG_NONE;
    DWORD size = bufSize;
    LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size);
    // Handed out on failure too: with ERROR_MORE_DATA the size tells the caller how large a buffer
    // the value needs.
    if (needed)
        *needed = size;
    if (rc == ERROR_SUCCESS) {
        EXPECT_EQ(type, REG_SZ);
        EXPECT_GE(size, 1u);
        EXPECT_EQ(buf[size - 1], '\0');
        // On failure this is not reached, and text keeps what it held before the call.
        text.assign(buf.data(), size - 1);
    }
    return rc;
}

} // namespace

TEST(Registry, ValuesSurviveAReopenWithAnyCaseOfThePath) {
    IsolatedXdg xdg;
    // The pieces are joined at run time because a hex escape takes in every hex digit after it:
    // written as one literal, "\xfe" would swallow the "e" of "end". The value mixes control
    // characters, quotes, a backslash, valid UTF-8 and two bytes that are not UTF-8, all of which
    // must come back unchanged.
    const std::string odd = std::string("line1\nline2\r\t\"quoted\" back\\slash \x01\x7f ü ") + "\xff\xfe" + "end";
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Velmor\\4\\DefaultLocale", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(SetText(key, nullptr, "1031"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "Odd", odd), ERROR_SUCCESS);
    DWORD number = 0xDEADBEEF;
    ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Both the changed case and the backslash at the end must lead to the key made above. Its
    // handle is closed by now, so this lookup goes by the path alone.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\VELMOR\\4\\defaultlocale\\", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    std::string text;
    EXPECT_EQ(GetText(key, nullptr, text), ERROR_SUCCESS);
    EXPECT_EQ(text, "1031");
    EXPECT_EQ(GetText(key, "", text), ERROR_SUCCESS) << "the empty name is the default value too";
    EXPECT_EQ(text, "1031");
    EXPECT_EQ(GetText(key, "odd", text), ERROR_SUCCESS);
    EXPECT_EQ(text, odd);
    DWORD type = 0, size = 4, back = 0;
    EXPECT_EQ(RegQueryValueExA(key, "COUNT", nullptr, &type, reinterpret_cast<BYTE*>(&back), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(back, number);
    RegCloseKey(key);

    // The file is the user's layer, and every value stays on its own line.
    std::string file = test_env::ReadFile(xdg.dir / "config/Velmor/registry.ini");
    EXPECT_NE(file.find("[Software\\Velmor\\4\\DefaultLocale]\n@=\"1031\"\n"), std::string::npos) << file;
    // Four lines: the section header, the default value, Odd and Count. Odd holds a line feed of
    // its own, which would make a fifth line if it were written unescaped.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 4) << file;
    struct stat st;
    ASSERT_EQ(stat((xdg.dir / "config/Velmor/registry.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by its owner only";
}

TEST(Registry, ReadsAreCappedByTheCallersBuffer) {
    IsolatedXdg xdg;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Velmor\\4\\DefaultLocale", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, nullptr, std::string(63, '7')), ERROR_SUCCESS);
    std::string text;
    DWORD needed = 0;
    EXPECT_EQ(GetText(key, nullptr, text, 64, &needed), ERROR_SUCCESS) << "63 bytes and the NUL fit into 64";
    // One character more tips it over: 64 characters and the NUL need 65 bytes, and the buffer has
    // 64.
    ASSERT_EQ(SetText(key, nullptr, std::string(64, '7')), ERROR_SUCCESS);
    EXPECT_EQ(GetText(key, nullptr, text, 64, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(needed, 65u);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 65u) << "without a buffer the size alone comes back";
    RegCloseKey(key);
}

TEST(Registry, MissingKeysAndValuesAndClosedHandlesAreRefused) {
    IsolatedXdg xdg;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Velmor\\4\\DefaultLocale", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // A failed open leaves the caller's handle as it was, here still null.
    EXPECT_EQ(key, nullptr);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Velmor\\4\\DefaultLocale", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    std::string text;
    EXPECT_EQ(GetText(key, nullptr, text), ERROR_FILE_NOT_FOUND) << "a new key has no default value";
    RegCloseKey(key);
    // RegCloseKey takes the handle by value, so key still holds the old number. Both a read and a
    // second close with it must be refused.
    EXPECT_EQ(GetText(key, nullptr, text), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // A parent of an existing key exists too, and opens relative to an open key work.
    HKEY parent = nullptr, child = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Velmor", 0, KEY_READ, &parent), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(parent, "4\\DefaultLocale", 0, KEY_READ, &child), ERROR_SUCCESS);
    RegCloseKey(child);
    // A null subkey name deletes what lies below the open key itself. That takes "4" and its child
    // DefaultLocale together, so the open of "Software\\Velmor\\4" below finds nothing.
    EXPECT_EQ(RegDeleteTreeA(parent, nullptr), ERROR_SUCCESS);
    RegCloseKey(parent);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Velmor\\4", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, ClassesRootReadsTheSystemLayerAndWritesOnlyTheUserLayer) {
    IsolatedXdg xdg;
    const std::string systemFile = xdg.dir / "etc-xdg/Velmor/classes.ini";
    // After the C++ escapes, the value's line reads @="\"/opt/velmor/reader\"": the outer quotes
    // delimit the value, the escaped ones belong to it.
    const std::string systemText = "; installed with the reader\n[Infobase\\shell\\open\\command]\n"
                                   "@=\"\\\"/opt/velmor/reader\\\"\"\n";
    test_env::WriteFile(systemFile, systemText);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Infobase\\shell\\open\\command", 0, KEY_READ, &key), ERROR_SUCCESS);
    std::string text;
    EXPECT_EQ(GetText(key, nullptr, text), ERROR_SUCCESS);
    EXPECT_EQ(text, "\"/opt/velmor/reader\"");

    ASSERT_EQ(SetText(key, nullptr, "/home/me/reader"), ERROR_SUCCESS);
    // Read through the same handle as the write, so a new value must show without a reopen.
    EXPECT_EQ(GetText(key, nullptr, text), ERROR_SUCCESS);
    EXPECT_EQ(text, "/home/me/reader") << "the user's layer comes first";
    RegCloseKey(key);
    EXPECT_EQ(test_env::ReadFile(systemFile), systemText) << "the system layer is never written";
    EXPECT_NE(test_env::ReadFile(xdg.dir / "config/Velmor/classes.ini").find("/home/me/reader"), std::string::npos);

    // The current user's hive is another file.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Infobase\\shell\\open\\command", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST(Registry, AUsersValueNamingAFileThatHasGoneGivesWayToTheSystemsValue) {
    IsolatedXdg xdg;
    const std::string installed = xdg.dir / "usr-lib/reader", built = xdg.dir / "build/reader";
    test_env::WriteFile(installed, "#!");
    test_env::WriteFile(built, "#!");
    const std::string gone = xdg.dir / "build-removed/reader";
    // Each row gives the default value in both layers and the one a read through HKEY_CLASSES_ROOT
    // must return. Quotes around a path are looked through when the file is searched for, but the
    // value comes back with them.
    struct Row {
        const char* label;
        std::string user, system; // empty: the layer has no value
        std::string expected;
    } rows[] = {
        {"a user's value that exists wins", built, installed, built},
        {"a user's value in quotes that exists wins", "\"" + built + "\"", installed, "\"" + built + "\""},
        {"a user's value naming a file that has gone gives way", gone, installed, installed},
        {"also in quotes", "\"" + gone + "\"", "\"" + installed + "\"", "\"" + installed + "\""},
        {"with no better value the user's stays", gone, "", gone},
        {"when both have gone the user's stays", gone, gone + "2", gone},
        {"a text that is no absolute path is taken as it stands", "reader", installed, "reader"},
        {"the system's alone", "", installed, installed},
    };
    const std::string systemFile = xdg.dir / "etc-xdg/Velmor/classes.ini";
    const std::string userFile = xdg.dir / "config/Velmor/classes.ini";
    // Escapes quotes only, so a value "/x" in quotes becomes @="\"/x\"". A backslash would pass
    // through as it is.
    auto ini = [](const std::string& value) {
        std::string escaped;
        for (char c : value)
            escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
        return "[Infobase\\shell\\open\\command]\n@=\"" + escaped + "\"\n";
    };
    for (const Row& r : rows) {
        // Both files are written anew for every row, so nothing carries over from the row before.
        // A layer without a value becomes an empty file, not a missing one.
        test_env::WriteFile(systemFile, r.system.empty() ? std::string() : ini(r.system));
        test_env::WriteFile(userFile, r.user.empty() ? std::string() : ini(r.user));
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Infobase\\shell\\open\\command", 0, KEY_READ, &key), ERROR_SUCCESS)
            << r.label;
        std::string text;
        EXPECT_EQ(GetText(key, nullptr, text), ERROR_SUCCESS) << r.label;
        EXPECT_EQ(text, r.expected) << r.label;
        RegCloseKey(key);
    }
}

TEST(Registry, LinesThatDoNotParseAreSkipped) {
    IsolatedXdg xdg;
    // In order: text outside a section, a header without its bracket, a value before any valid
    // section, a string without its closing quote, a dword that is no hex number and an unknown
    // escape. The valid default value sits between the broken lines, so it is found only if
    // reading goes on after each of them. Some lines end in CR LF, which must not count as part of
    // the header or the value.
    test_env::WriteFile(xdg.dir / "config/Velmor/registry.ini",
                        "garbage without section\n[Broken\n\"x\"=\"in no section\"\n"
                        "[Software\\Velmor\\4\\DefaultLocale]\r\n\"bad\"=\"unterminated\n\"n\"=dword:zz\n"
                        "@=\"2055\"\r\n\"esc\"=\"\\q\"\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Velmor\\4\\DefaultLocale", 0, KEY_READ, &key), ERROR_SUCCESS);
    std::string text;
    EXPECT_EQ(GetText(key, nullptr, text), ERROR_SUCCESS);
    EXPECT_EQ(text, "2055");
    for (const char* name : {"bad", "n", "esc", "x"})
        EXPECT_EQ(GetText(key, name, text), ERROR_FILE_NOT_FOUND) << name;
    RegCloseKey(key);
}

// A file someone edited by hand keeps its comments, the lines the registry cannot read and its permissions
// when a value is written.
TEST(Registry, AWriteKeepsWhatItDoesNotChangeInTheFile) {
    IsolatedXdg xdg;
    const std::string file = xdg.dir / "config/Velmor/registry.ini";
    // The first default line has text after its closing quote and therefore does not parse, so the
    // second one counts. The write below must change that second line in place and leave the
    // first.
    test_env::WriteFile(file, "; kept by hand\n[Software\\Velmor\\4\\DefaultLocale]\n"
                              "@=\"1031\" ; German\n@=\"1033\"\n\n[Other]\n\"x\"=\"1\"\n");
    // Differs from the 0600 that a newly made file gets, so a rewrite that fell back to the
    // default mode would show.
    chmod(file.c_str(), 0644);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Velmor\\4\\DefaultLocale", 0, KEY_WRITE, &key),
              ERROR_SUCCESS);
    std::string text;
    EXPECT_EQ(GetText(key, nullptr, text), ERROR_SUCCESS);
    EXPECT_EQ(text, "1033") << "the line that does not parse is no value";
    ASSERT_EQ(SetText(key, nullptr, "2055"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(test_env::ReadFile(file), "; kept by hand\n[Software\\Velmor\\4\\DefaultLocale]\n"
                                        "@=\"1031\" ; German\n@=\"2055\"\n\n[Other]\n\"x\"=\"1\"\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "the file's own permissions stay";
}
