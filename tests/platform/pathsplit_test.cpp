/*
 * Checks that SplitPath cuts a path into directory, name and extension and that MakePath puts the
 * pieces back together, with the drive left empty. Both report a buffer that is too small through
 * their result.
 */
#include <gtest/gtest.h>

#include <string>

#include "pathsplit.h"

TEST(PathSplit, SplitsAndJoinsWithAnEmptyDrive) {
    // The last dot starts the extension, so a.b.c gives a.b and .c, but the leading dot of
    // .profile belongs to the name.
    struct Row {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } rows[] = {
        {"/opt/tolvane/bin/tolvane", "/opt/tolvane/bin/", "tolvane", ""},
        {"/opt/tolvane/QvrENU4.dll", "/opt/tolvane/", "QvrENU4", ".dll"},
        {"relative/a.b.c", "relative/", "a.b", ".c"},
        {"/home/me/.profile", "/home/me/", ".profile", ""},
        {"name", "", "name", ""},
    };
    for (const Row& r : rows) {
        // The drive starts as x, so finding it empty proves that it was written.
        char drive[4] = "x", dir[64], name[64], ext[16];
        EXPECT_TRUE(SplitPath(r.path, drive, sizeof drive, dir, sizeof dir, name, sizeof name, ext, sizeof ext));
        EXPECT_STREQ(drive, "");
        EXPECT_STREQ(dir, r.dir) << r.path;
        EXPECT_STREQ(name, r.name) << r.path;
        EXPECT_STREQ(ext, r.ext) << r.path;
        char joined[128];
        EXPECT_TRUE(MakePath(joined, sizeof joined, drive, dir, name, ext));
        EXPECT_STREQ(joined, r.path);
    }
    char out[32];
    EXPECT_TRUE(MakePath(out, sizeof out, "", "/opt/x", "QvrDEU4", "dll"));
    EXPECT_STREQ(out, "/opt/x/QvrDEU4.dll") << "the separator and the dot are added";
    // The joined path has 18 characters and cannot fit into 8; a failed join leaves the empty
    // text, not a part.
    EXPECT_FALSE(MakePath(out, 8, "", "/opt/x", "QvrDEU4", "dll"));
    EXPECT_STREQ(out, "");
    // Seven bytes leave six for text: the slash and two umlauts take five, and a third umlaut
    // would need seven.
    char dir[7];
    EXPECT_FALSE(SplitPath("/\xC3\xA4\xC3\xA4\xC3\xA4/x", nullptr, 0, dir, sizeof dir, nullptr, 0, nullptr, 0));
    EXPECT_STREQ(dir, "/\xC3\xA4\xC3\xA4") << "cut before the character that does not fit";
}
