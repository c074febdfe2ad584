// The store's texts in German, as a program whose resource library is German gets them: each refusal the
// store gives, made by a real call, in German with its names, paths and numbers as they stand.
#include "store_test_support.h"

#include <fstream>
#include <functional>

#include <sys/stat.h>

using namespace storetest;

namespace {

// Switches the initialised store to German, provokes one refusal after another from a table and
// compares each result code and whole error text with the expected ones. All rows work on one
// control file through four handles that differ only in login and open mode, so which refusal a
// call meets depends on the handle it uses. The rows share these handles and run from top to
// bottom. The language goes back to English before the store is terminated, and the test ends by
// checking that English texts return.
class StoreTextsTest : public StoreTest {
protected:
    // The base must initialise the store first: the language is set on a running store, and its
    // own failure messages stay in English.
    void SetUp() override {
        StoreTest::SetUp();
        RMX_SetLanguage(1031);
    }
    // Runs even when an ASSERT has ended the test early, before the test's own switch to English,
    // and while the store is still initialised.
    void TearDown() override {
        RMX_SetLanguage(1033);
        StoreTest::TearDown();
    }
};

// Words of the store's English texts that no German text of it holds.
bool HasEnglishLeft(const std::string& text) {
    // The spaces on both sides keep the match to whole words: " is " is found in "level 1 is
    // wrong" but not in "ist falsch". A word at the very start or end of the text, or next to
    // punctuation, is not seen.
    for (const char* word : {" the ", " is ", " could not ", " cannot ", " was ", " and ", " not ", " of "})
        if (text.find(word) != std::string::npos)
            return true;
    return false;
}

} // namespace

// The admin handle has a level-1 login, users a level-2 login, reader none, and readOnly a level-1
// login on a file opened for reading. Every expected text is compared in full, so a change of
// wording in the store has to be made here too.
TEST_F(StoreTextsTest, EveryRefusalOfTheStoreIsGivenInGerman) {
    const std::string lcf = newControlFile();
    // No file is ever made under this name. The rows that open it, add it as an infobase or try to
    // create it with an empty password count on that.
    const std::string other = pathOf("other.lcf");
    const std::string notLcf = pathOf("notes.txt");
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // row opens the file.
    std::ofstream(notLcf) << "not a control file\n";
    const std::string nfo = newInfobaseFile("ledger.nfo", "Ledger");
    HLCF admin = openAsAdmin(lcf);
    ASSERT_EQ(createLicence(admin, "Sales"), 0) << errorText();
    ASSERT_EQ(RM_AddUserA(admin, "Sales", "Anna"), 0) << errorText();
    // Receives the identity of Ledger. Later rows pass the same variable to adds that are refused,
    // and the copy and path rows still have to find Ledger by it, so a refused add must not
    // overwrite it.
    NFOID id{};
    ASSERT_EQ(RM_AddInfobaseA(admin, "Sales", nfo.c_str(), kInfobasePassword, &id), 0) << errorText();
    // Until this commit only the admin handle sees the licence, its user and its infobase; the
    // handles opened next read them from the file.
    ASSERT_EQ(RM_CommitLCF(admin), 0) << errorText();
    // Stays without a login to the end. The rows with wrong passwords use it before the rows that
    // expect the text about nobody being logged in, so a failed login must leave it logged out.
    HLCF reader = open(lcf);
    HLCF users = open(lcf);
    ASSERT_EQ(RM_LCFLoginA(users, 2, kLevel2Password), 0) << errorText();
    // Logged in at level 1 like the admin handle, so that the refusal of its change can only come
    // from the way the file was opened.
    HLCF readOnly = 0;
    ASSERT_EQ(RMX_OpenLCFReadOnlyA(lcf.c_str(), &readOnly), 0) << errorText();
    ASSERT_EQ(RM_LCFLoginA(readOnly, 1, kLevel1Password), 0) << errorText();
    // The refusal shows an unknown infobase as hexadecimal bytes in memory order: 1, 2, 3, 4
    // become 01000000, 02000000, 03000000, 04000000, written without gaps.
    const NFOID unknown{{1, 2, 3, 4}};
    // With a correct size field the two reading rows are refused for the licence name and not for
    // the record.
    RMLICENSEA record{};
    record.dwSize = sizeof record;
    HLCF none = 0;

    // The call is kept as a function and runs only in the loop below, while the expected text is
    // put together at once, when the table is built.
    struct Row {
        const char* name;
        std::function<int()> call;
        int result;
        std::string text;
    };
    // Order and state matter, because the lambdas hold the handles and records by reference. By
    // the time they run, the admin handle has an open write transaction, yet changes through
    // reader are expected to fail with RM_E_ACCESS and not RM_E_BUSY: the login is checked before
    // the lock. Only the level-2 handle adding a user gets as far as the busy file. Long names are
    // cut in the text: of 130 letters the first 64 are shown, followed by three dots, while the
    // stated length stays 130.
    const Row rows[] = {
        {"wrong level-1 password", [&] { return RM_LCFLoginA(reader, 1, "wrong"); }, RM_E_PASSWORD,
         "Das Kennwort der Stufe 1 von " + lcf + " ist falsch."},
        {"wrong level-2 password", [&] { return RM_LCFLoginA(reader, 2, "wrong"); }, RM_E_PASSWORD,
         "Das Kennwort der Stufe 2 von " + lcf + " ist falsch."},
        {"no login mode 3", [&] { return RM_LCFLoginA(reader, 3, "x"); }, RM_E_ARGUMENT,
         "Den Anmeldemodus 3 gibt es nicht; er muss 1 oder 2 sein."},
        {"a licence that exists", [&] { return createLicence(admin, "Sales"); }, RM_E_EXISTS,
         "Die Lizenz \"Sales\" gibt es in " + lcf + " schon."},
        {"a licence that does not exist", [&] { return RM_ReadLicenseA(reader, "Nope", &record); }, RM_E_NOTFOUND,
         "Die Lizenz \"Nope\" gibt es in " + lcf + " nicht."},
        {"an empty licence name", [&] { return RM_ReadLicenseA(reader, "", &record); }, RM_E_ARGUMENT,
         "Der Lizenzname ist leer."},
        {"not a control file", [&] { return RM_OpenLCFA(notLcf.c_str(), &none); }, RM_E_FORMAT,
         "Die Datei " + notLcf + " ist keine Steuerdatei."},
        {"no control file", [&] { return RM_OpenLCFA(other.c_str(), &none); }, RM_E_IO,
         "Die Steuerdatei " + other + " gibt es nicht."},
        {"a folder", [&] { return RM_OpenLCFA(m_dir.c_str(), &none); }, RM_E_FORMAT,
         m_dir.string() + " ist ein Ordner, keine Steuerdatei."},
        {"a new control file over a file", [&] { return RMX_CreateLCFA(lcf.c_str(), "a", "b"); }, RM_E_EXISTS,
         "Die Datei " + lcf + " gibt es schon; eine neue Steuerdatei wird nie über eine bestehende Datei geschrieben."},
        {"a licence without a login", [&] { return createLicence(reader, "New"); }, RM_E_ACCESS,
         "Die Lizenz \"New\" kann in " + lcf +
             " nicht angelegt werden: das Ändern von Lizenzen braucht eine Anmeldung der Stufe 1, und an der Datei "
             "ist niemand angemeldet."},
        {"a licence at level 2", [&] { return createLicence(users, "New"); }, RM_E_ACCESS,
         "Die Lizenz \"New\" kann in " + lcf +
             " nicht angelegt werden: das Ändern von Lizenzen braucht eine Anmeldung der Stufe 1, und die aktuelle "
             "Anmeldung hat Stufe 2."},
        {"a user without a login", [&] { return RM_AddUserA(reader, "Sales", "Bo"); }, RM_E_ACCESS,
         "Der Benutzer \"Bo\" kann in " + lcf +
             " nicht zur Lizenz \"Sales\" hinzugefügt werden: das Ändern von Benutzern braucht eine Anmeldung der "
             "Stufe 1 oder 2, und an der Datei ist niemand angemeldet."},
        {"a user already in the licence", [&] { return RM_AddUserA(admin, "Sales", "Anna"); }, RM_E_EXISTS,
         "Der Benutzer \"Anna\" gehört in " + lcf + " schon zur Lizenz \"Sales\"."},
        {"a user not in the licence", [&] { return RM_RemoveUserA(admin, "Sales", "Bo"); }, RM_E_NOTFOUND,
         "Der Benutzer \"Bo\" gehört in " + lcf + " nicht zur Lizenz \"Sales\"."},
        {"a user name with a control character", [&] { return RM_AddUserA(admin, "Sales", "A\x01"); }, RM_E_ARGUMENT,
         "Der Benutzername \"A\\x01\" enthält ein Steuerzeichen."},
        {"a wrong infobase password", [&] { return RM_AddInfobaseA(admin, "Sales", nfo.c_str(), "wrong", &id); },
         RM_E_PASSWORD, "Das Kennwort der Infobase-Datei " + nfo + " ist falsch."},
        {"an infobase already in the licence",
         [&] { return RM_AddInfobaseA(admin, "Sales", nfo.c_str(), kInfobasePassword, &id); }, RM_E_EXISTS,
         "Die Infobase \"Ledger\" (" + nfo + ") gehört in " + lcf + " schon zur Lizenz \"Sales\"."},
        {"no infobase file", [&] { return RM_AddInfobaseA(admin, "Sales", other.c_str(), "x", &id); }, RM_E_IO,
         "Die Infobase-Datei " + other + " gibt es nicht."},
        {"not an infobase file", [&] { return RM_AddInfobaseA(admin, "Sales", notLcf.c_str(), "x", &id); }, RM_E_FORMAT,
         "Die Datei " + notLcf + " ist keine Infobase-Datei."},
        {"an infobase not in the licence", [&] { return RM_RemoveInfobaseA(admin, "Sales", &unknown); }, RM_E_NOTFOUND,
         "Die Infobase 01000000020000000300000004000000 gehört in " + lcf + " nicht zur Lizenz \"Sales\"."},
        {"an empty new password", [&] { return RM_SetLCFPasswordA(admin, 2, kLevel1Password, ""); }, RM_E_ARGUMENT,
         "Das Kennwort der Stufe 2 von " + lcf +
             " kann nicht geändert werden: Das neue Kennwort darf nicht leer sein."},
        {"a wrong current password", [&] { return RM_SetLCFPasswordA(users, 2, "wrong", "new"); }, RM_E_PASSWORD,
         "Das Kennwort der Stufe 2 von " + lcf + " kann nicht geändert werden: Das aktuelle Kennwort ist falsch."},
        {"a change of a file opened for reading", [&] { return createLicence(readOnly, "New"); }, RM_E_ACCESS,
         "Die Lizenz \"New\" kann in " + lcf + " nicht angelegt werden: Die Datei wurde nur zum Lesen geöffnet."},
        {"a change while another program changes the file", [&] { return RM_AddUserA(users, "Sales", "Bo"); },
         RM_E_BUSY,
         "Der Benutzer \"Bo\" kann in " + lcf +
             " nicht zur Lizenz \"Sales\" hinzugefügt werden: Die Datei wird gerade von einem anderen Programm "
             "geändert; versuchen Sie es erneut, wenn dieses Programm sie gespeichert oder geschlossen hat."},
        {"a journal that is not a file",
         [&] {
             // The control file is made only when the row runs. The FIFO then takes the name
             // SQLite would use for the rollback journal, which is the control file's path with
             // "-journal" added.
             const std::string planted = newControlFile("planted.lcf");
             // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda has to
             // return the result of the open.
             EXPECT_EQ(::mkfifo((planted + "-journal").c_str(), 0600), 0);
             return RM_OpenLCFA(planted.c_str(), &none);
         },
         RM_E_FORMAT,
         "Die Steuerdatei " + pathOf("planted.lcf") + " kann nicht geöffnet werden: " + pathOf("planted.lcf") +
             "-journal ist keine gewöhnliche Datei, und SQLite würde sie als journal-Datei der Steuerdatei "
             "verwenden. Verschieben Sie sie an einen anderen Ort."},
        {"a handle that is not open", [] { return RM_CommitLCF(999); }, RM_E_NOTFOUND,
         "Das Handle 999 einer Steuerdatei ist nicht offen."},
        {"a walk that does not list every entry",
         [&] { return RM_IterateLicensesA(reader, "S*", "", 0, 1, collectName, 0); }, RM_E_ARGUMENT,
         "Der Speicher listet nur alle Einträge: Muster \"*\", Filter \"\", erster 0 und alle 1."},
        {"a walk without a callback", [&] { return RM_IterateLicensesA(reader, "*", "", 0, 1, nullptr, 0); },
         RM_E_ARGUMENT, "Für die Aufzählung wurde keine Rückruffunktion angegeben."},
        {"a record of the wrong size",
         [&] {
             // The helper fills in a valid record, so the size set afterwards is the only thing
             // wrong with it.
             RMLICENSEA bad = licenceRecord("Bad");
             bad.dwSize = 12;
             return RM_CreateLicenseA(admin, &bad);
         },
         RM_E_ARGUMENT, "Das Größenfeld des Lizenzdatensatzes ist 12; es muss 1724 sein."},
        {"a text that is not UTF-8",
         [&] {
             // The byte FF occurs nowhere in valid UTF-8, so this one character is enough for the
             // refusal.
             RMLICENSEA bad = licenceRecord("Bad", "\xFF");
             return RM_CreateLicenseA(admin, &bad);
         },
         RM_E_ARGUMENT, "Text 1 der Lizenz \"Bad\" ist kein gültiger UTF-8-Text."},
        {"a user name too long", [&] { return RM_AddUserA(admin, "Sales", std::string(130, 'u').c_str()); },
         RM_E_ARGUMENT,
         "Der Benutzername \"" + std::string(64, 'u') + "...\" ist 130 Byte lang; höchstens 128 Byte sind erlaubt."},
        {"an infobase the source licence does not hold",
         [&] {
             // The source licence has to exist, or the call would be refused for a missing
             // licence. It is made through the admin handle, which already holds the write lock.
             // The copy takes the target, Sales, before the source, Empty.
             EXPECT_EQ(createLicence(admin, "Empty"), 0) << errorText();
             return RM_CopyLicenseInfobasesA(admin, "Sales", "Empty", &id);
         },
         RM_E_NOTFOUND,
         "Die Infobase \"Ledger\" kann in " + lcf +
             " nicht aus der Lizenz \"Empty\" in die Lizenz \"Sales\" übernommen werden: Die Lizenz \"Empty\" "
             "enthält sie nicht."},
        {"a path buffer too small",
         [&] {
             // Four bytes cannot hold the absolute path. The text gives the path's length without
             // the closing NUL, hence nfo.size() in the expectation.
             char small[4];
             return RMX_GetInfobasePathA(admin, "Sales", &id, small, sizeof small);
         },
         RM_E_ARGUMENT,
         "Der Pfad der Infobase \"Ledger\" ist " + std::to_string(nfo.size()) +
             " Byte lang; ein Puffer von 4 Byte fasst ihn mit seinem abschließenden NUL nicht."},
        {"an infobase file over a file", [&] { return RMX_CreateInfobaseFileA(nfo.c_str(), "T", "p"); }, RM_E_EXISTS,
         "Die Infobase-Datei " + nfo + " gibt es schon; sie wird nicht überschrieben."},
        {"an infobase file without a password",
         [&] { return RMX_CreateInfobaseFileA(pathOf("new.nfo").c_str(), "T", ""); }, RM_E_ARGUMENT,
         "Das Kennwort der neuen Infobase-Datei " + pathOf("new.nfo") + " darf nicht leer sein."},
        {"a control file without passwords", [&] { return RMX_CreateLCFA(other.c_str(), "", "b"); }, RM_E_ARGUMENT,
         "Die Kennwörter der neuen Steuerdatei " + other + " dürfen nicht leer sein."},
        {"a reading that was not begun", [&] { return RMX_EndReadLCF(reader); }, RM_E_ARGUMENT,
         "Ein Lesen von " + lcf + " wurde nicht begonnen und kann nicht enden."},
        {"a header of the wrong size",
         [&] {
             // All zero, so its size field is 0 and not the 36 that the text asks for.
             RMLCFHEADER header{};
             return RM_GetLCFHeader(reader, &header);
         },
         RM_E_ARGUMENT,
         "Der Kopf von " + lcf + " kann nicht gelesen werden: Das Größenfeld des Kopfdatensatzes muss 36 sein."},
        {"an interface version of another store", [] { return RM_Initialize(8); }, RM_E_VERSION,
         "Der Rechtespeicher setzt die Schnittstellenversion 9 um, nicht die Version 8."},
    };
    // The administrator's handle holds the write lock from here on, for the row that finds the file busy.
    ASSERT_EQ(RM_AddUserA(admin, "Sales", "Carl"), 0) << errorText();
    // The EXPECT checks let the remaining rows run after a failed one, and the row's name tells
    // which one it was.
    for (const Row& row : rows) {
        // The call comes first, and no other store call may stand between it and the checks of the
        // text, which read the store's latest error.
        EXPECT_EQ(row.call(), row.result) << row.name;
        EXPECT_EQ(errorText(), row.text) << row.name;
        // Catches a mistake in the table itself: an expected text left partly in English would
        // match an equally untranslated store text above, but fails here.
        EXPECT_FALSE(HasEnglishLeft(errorText())) << row.name << ": " << errorText();
    }
    // English again once the program's language is English.
    RMX_SetLanguage(1033);
    // The same refusal as in the first row, made again after the switch, so its text is produced
    // under the new language.
    EXPECT_EQ(RM_LCFLoginA(reader, 1, "wrong"), RM_E_PASSWORD);
    EXPECT_EQ(errorText(), "The password for level 1 of " + lcf + " is wrong.");
}
