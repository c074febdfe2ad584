// lcftool's own sentences in German, in the words of the store's German texts. The parts {1}, {2}, ... are the
// English sentence's, each in the place German puts it.
#include <iterator>

#include "console_text.h"

namespace {

// One sentence in both languages. The English text is the key that callers hand to Sentence, and
// the German text is the pattern Sentence fills in instead. Both point to string literals, so a
// row owns nothing and a pointer taken from it stays valid for the whole run.
struct SentenceRow {
    // Has to equal the caller's text byte for byte, down to the case of the first letter and a
    // space at the end. The attach refusal ends in ": " because RunAttach appends the reason
    // directly to it. When a caller's wording changes and the row does not, the lookup misses and
    // the message appears in English.
    const char* english;
    // The markers may come in another order than in the English, because Sentence fills them by
    // number and not by position. With the parts 3, 5, 2 and "a.lcf", the row for added
    // memberships gives: Zu "a.lcf" wurden 3 Lizenzen, 5 Benutzerzuordnungen und 2
    // Infobase-Zuordnungen hinzugefügt.
    const char* german;
};

// Some rows end up inside others. MemberText fills "user {1}", and RunAttach passes the result on
// as {1} of its own sentences: for Ann and the licence Basic the success message reads Der
// Benutzer "Ann" wurde zur Lizenz "Basic" hinzugefügt. The two member rows therefore start with a
// capital and a nominative article, and the attach and detach rows start with {1}; moving that
// marker would break the grammar. Sentence does not inflect, so "licence" and "licences" after a
// count need a row each.
const SentenceRow kGerman[] = {
    // Logins and the store.
    {"Login to {1} failed: {2}", "Die Anmeldung an {1} ist fehlgeschlagen: {2}"},
    {"Login at level 1 to {1} failed: {2}", "Die Anmeldung der Stufe 1 an {1} ist fehlgeschlagen: {2}"},
    {"The password is not the level-1 password of {1}.", "Das Kennwort ist nicht das Kennwort der Stufe 1 von {1}."},
    {"The password is neither the level-1 nor the level-2 password of {1}.",
     "Das Kennwort ist weder das Kennwort der Stufe 1 noch das der Stufe 2 von {1}."},
    {"The rights store failed with error code {1}.", "Der Rechtespeicher ist mit dem Fehlercode {1} gescheitert."},
    {"The rights store could not start: {1}", "Der Rechtespeicher konnte nicht starten: {1}"},

    // New files.
    {"Refused to create {1}: the file exists already.", "{1} wird nicht angelegt: Die Datei gibt es schon."},
    {"Refused to create infobase file {1}: the file exists already.",
     "Die Infobase-Datei {1} wird nicht angelegt: Die Datei gibt es schon."},
    {"Refused to create infobase file {1}: the password is empty.",
     "Die Infobase-Datei {1} wird nicht angelegt: Das Kennwort ist leer."},
    {"The entry list {1} could not be read.", "Die Eintragsliste {1} konnte nicht gelesen werden."},
    {"The folder of the entry list {1} could not be found.", "Der Ordner der Eintragsliste {1} wurde nicht gefunden."},
    {"Could not save the changes to {1}: {2}", "Die Änderungen an {1} konnten nicht gespeichert werden: {2}"},
    {"Added {1} licences, {2} user memberships and {3} infobase memberships to {4}.",
     "Zu {4} wurden {1} Lizenzen, {2} Benutzerzuordnungen und {3} Infobase-Zuordnungen hinzugefügt."},

    // Users and infobases of licences.
    {"user {1}", "Der Benutzer {1}"},
    {"infobase {1}", "Die Infobase {1}"},
    {"Could not attach {1} to licence {2} in {3}: ", "{1} kann in {3} nicht zur Lizenz {2} hinzugefügt werden: "},
    {"Attached {1} to licence {2}.", "{1} wurde zur Lizenz {2} hinzugefügt."},
    {"Could not detach {1} from licence {2} in {3}: ", "{1} kann in {3} nicht aus der Lizenz {2} entfernt werden: "},
    {"Detached {1} from licence {2}.", "{1} wurde aus der Lizenz {2} entfernt."},
    {"the licence includes no infobase at that path.", "Die Lizenz enthält keine Infobase unter diesem Pfad."},

    // Licences and entries.
    {"Could not add licence {1} to {2}: ", "Die Lizenz {1} kann nicht zu {2} hinzugefügt werden: "},
    {"Added licence {1}.", "Die Lizenz {1} wurde hinzugefügt."},
    {"Could not set the texts of licence {1} in {2}: ",
     "Die Texte der Lizenz {1} in {2} können nicht gesetzt werden: "},
    {"Set the texts of licence {1}.", "Die Texte der Lizenz {1} wurden gesetzt."},
    {"Could not delete licence {1} from {2}: ", "Die Lizenz {1} kann nicht aus {2} gelöscht werden: "},
    {"Deleted licence {1}.", "Die Lizenz {1} wurde gelöscht."},
    {"Could not delete user {1} from {2}: ", "Der Benutzer {1} kann nicht aus {2} gelöscht werden: "},
    {"no licence includes that user.", "Keine Lizenz enthält diesen Benutzer."},
    {"Deleted user {1} from {2} licence.", "Der Benutzer {1} wurde aus {2} Lizenz gelöscht."},
    {"Deleted user {1} from {2} licences.", "Der Benutzer {1} wurde aus {2} Lizenzen gelöscht."},
    {"Could not delete infobase {1} from {2}: ", "Die Infobase {1} kann nicht aus {2} gelöscht werden: "},
    {"Deleted infobase {1} from {2} licence.", "Die Infobase {1} wurde aus {2} Lizenz gelöscht."},
    {"Deleted infobase {1} from {2} licences.", "Die Infobase {1} wurde aus {2} Lizenzen gelöscht."},
    {"Could not move infobase {1} to {2} in {3}: ", "Die Infobase {1} kann in {3} nicht nach {2} verschoben werden: "},
    {"Moved infobase {1} to {2}.", "Die Infobase {1} wurde nach {2} verschoben."},

    // Passwords.
    {"The password for level {1} of {2} was not changed: ",
     "Das Kennwort der Stufe {1} von {2} wurde nicht geändert: "},
    {"the two new passwords differ.", "Die beiden neuen Kennwörter sind verschieden."},
    {"the new password is empty.", "Das neue Kennwort ist leer."},
    {"Could not save the new password to {1}: {2}", "Das neue Kennwort kann nicht in {1} gespeichert werden: {2}"},
    {"The password for level {1} of {2} was changed.", "Das Kennwort der Stufe {1} von {2} wurde geändert."},

    // Reading and writing out.
    {"Could not list the licences of {1}: {2}", "Die Lizenzen von {1} können nicht aufgezählt werden: {2}"},
    {"Could not list the users of {1}: {2}", "Die Benutzer von {1} können nicht aufgezählt werden: {2}"},
    {"Could not list the infobases of {1}: {2}", "Die Infobasen von {1} können nicht aufgezählt werden: {2}"},
    {"Could not list the users of licence {3} of {1}: {2}",
     "Die Benutzer der Lizenz {3} von {1} können nicht aufgezählt werden: {2}"},
    {"Could not list the infobases of licence {3} of {1}: {2}",
     "Die Infobasen der Lizenz {3} von {1} können nicht aufgezählt werden: {2}"},
    {"Could not read licence {1} of {2}: {3}", "Die Lizenz {1} von {2} kann nicht gelesen werden: {3}"},
    {"Could not read the path of infobase {1} in licence {2} of {3}: {4}",
     "Der Pfad der Infobase {1} in der Lizenz {2} von {3} kann nicht gelesen werden: {4}"},
    {"Could not write the dump of {1} to standard output.",
     "Der Auszug von {1} kann nicht auf die Standardausgabe geschrieben werden."},
    {"Could not write the report of {1} to standard output.",
     "Der Bericht über {1} kann nicht auf die Standardausgabe geschrieben werden."},
    {"Could not write the list to standard output.",
     "Die Liste kann nicht auf die Standardausgabe geschrieben werden."},
};

} // namespace

// Expects the pattern with its markers still in place, as Sentence passes it: "user {1}" is found,
// the filled-in text for a certain user is not.
const char* GermanSentence(std::string_view english) {
    // The rows are searched from the top, so their order matters only if two had the same English
    // text; the upper one would then win.
    for (const SentenceRow& row : kGerman)
        if (english == row.english)
            return row.german;
    // Null makes Sentence keep the English pattern, so a sentence that has no row is still shown.
    return nullptr;
}
