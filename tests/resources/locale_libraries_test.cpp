// The English and German libraries hold every resource the program uses, with the same ids in both, and the
// facts the program relies on: the pairing of commands with prompts, keys, control classes and styles.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "module_fixture.h"
#include "resource.h"
#include "resource_symbols.h"
#include "resource_templates.h"
#include "utf8_text.h"

namespace {

// Type and id together name a resource. The id alone is not enough: IDR_MAINFRAME is a menu, an
// accelerator table, an icon and a string.
struct Key {
    ResourceType type;
    unsigned id;
    bool operator<(const Key& o) const { return type != o.type ? type < o.type : id < o.id; }
    bool operator==(const Key& o) const { return type == o.type && id == o.id; }
};

// The directory of a module's blob, read from its bytes (layout of resource_format.h).
std::vector<Key> Directory(HINSTANCE h) {
    ResourceData blob;
    std::vector<Key> keys;
    // Without a blob the list is empty. Tests that look for entries then fail by themselves, but a
    // comparison of two lists has to check for emptiness first.
    if (!GetResourceBlob(h, blob))
        return keys;
    // Reads a 32-bit number with its low byte first, so it needs no alignment: 07 01 00 00 gives
    // 0x0107. Each byte is widened to uint32_t before the shift, because shifting a promoted int
    // by 24 could run into its sign bit.
    auto u32 = [&](size_t at) {
        return uint32_t(blob.data[at]) | uint32_t(blob.data[at + 1]) << 8 | uint32_t(blob.data[at + 2]) << 16 |
               uint32_t(blob.data[at + 3]) << 24;
    };
    // The entry count is at offset 12 and the entries start at 16, each 16 bytes long, with the
    // type in the first four bytes and the id in the next four. Entry 2 therefore has its type at
    // 48 and its id at 52. The count in the header is relied on to match the entries that follow.
    for (uint32_t i = 0; i < u32(12); ++i)
        keys.push_back({ResourceType(u32(16 + 16 * i)), u32(16 + 16 * i + 4)});
    return keys;
}

std::vector<Key> RequiredResources() {
    std::vector<Key> keys;
    for (unsigned id : {IDR_MAINFRAME, IDR_LCFTYPE, IDR_LCFFORMTYPE, IDR_TREE_CONTEXT})
        keys.push_back({ResourceType::Menu, id});
    for (unsigned id : {IDR_MAINFRAME, IDR_LCFTYPE, IDR_LCFFORMTYPE}) {
        keys.push_back({ResourceType::Accelerator, id});
        keys.push_back({ResourceType::Icon, id});
    }
    for (unsigned id : {IDD_ABOUTBOX, IDD_LCFVIEW, IDD_GLOBALVIEW, IDD_SETPASSWORD, IDD_LOGIN, IDD_GETUSERNAME,
                        IDD_LICENSEVIEW, IDD_GETPASSWORD})
        keys.push_back({ResourceType::Dialog, id});
    keys.push_back({ResourceType::ToolBar, IDR_MAINTOOLBAR});
    keys.push_back({ResourceType::Bitmap, IDR_MAINTOOLBAR});
    keys.push_back({ResourceType::Bitmap, IDB_ITEMKINDS});
    for (unsigned id = IDC_DRAG_MULTI_COPY; id <= IDC_DRAG_MULTI_MOVE; ++id)
        keys.push_back({ResourceType::Cursor, id});
    const unsigned strings[] = {IDR_MAINFRAME,
                                IDR_LCFTYPE,
                                IDR_LCFFORMTYPE,
                                IDS_SETPASSWORD_ADMIN,
                                IDS_SETPASSWORD_USERS,
                                IDS_SAVE_CHANGES,
                                IDS_DELETE_LICENSES,
                                IDS_REMOVE_ITEMS,
                                IDS_NOUN_LICENSE,
                                IDS_NOUN_NFO,
                                IDS_NOUN_USER,
                                IDS_NOUN_FILE,
                                IDS_NOUN_LICENSES,
                                IDS_NOUN_NFOS,
                                IDS_NOUN_USERS,
                                IDS_REMOVE_FROM,
                                IDS_ADDNFO_TITLE,
                                IDS_NFO_PASSWORD_PROMPT,
                                IDS_USERNAME_PROMPT,
                                IDS_LICENSE_TAB0,
                                IDS_NEW_LICENSE_CAPTION,
                                IDS_SETTINGS_CAPTION,
                                IDS_HELP_TOPIC_REQUEST,
                                IDS_VIEWBY_LICENSES,
                                IDS_VIEWBY_NFOS,
                                IDS_VIEWBY_USERS,
                                IDS_PASSWORD_MISMATCH,
                                IDS_DATE_TOO_LATE,
                                IDS_NOACCESS_DELETE_USERS,
                                IDS_PASTE_KIND_MISMATCH,
                                IDS_NOACCESS_DELETE,
                                IDS_NOACCESS_PASTE_USERS,
                                IDS_NOACCESS_PASTE,
                                IDS_VALUE_REQUIRED,
                                IDS_NFO_NO_COPY_SOURCE,
                                IDS_GUEST_NAME,
                                IDS_USERLINE,
                                IDS_USERLINE_UNKNOWN,
                                IDS_LEVEL_LOGOUT,
                                IDS_LEVEL_ADMIN,
                                IDS_LEVEL_USERS,
                                IDS_NFO_FILTER,
                                AFX_IDS_IDLEMESSAGE,
                                AFX_IDS_HELPMODEMESSAGE,
                                AFX_IDP_PARSE_INT_RANGE,
                                AFX_IDP_PARSE_STRING_SIZE,
                                AFX_IDP_PARSE_UINT,
                                AFX_IDP_PARSE_DATETIME,
                                AFX_IDP_PRINT_PREVIEW_MISSING,
                                ID_INDICATOR_CAPS,
                                ID_INDICATOR_NUM,
                                ID_INDICATOR_SCRL,
                                IDS_HELPTOPIC_CONTENTS,
                                IDS_HELPTOPIC_ABOUT,
                                IDS_HELPTOPIC_FILE_NEW,
                                IDS_HELPTOPIC_FILE_OPEN,
                                IDS_HELPTOPIC_LOGIN,
                                IDS_HELPTOPIC_SETTINGS,
                                IDS_HELPTOPIC_CLOSEVIEW,
                                IDS_HELPTOPIC_RECENT_FILES,
                                IDS_HELPTOPIC_EXIT,
                                IDS_HELPTOPIC_COPY,
                                IDS_HELPTOPIC_PASTE,
                                IDS_HELPTOPIC_DELETE,
                                IDS_HELPTOPIC_LICENSE_NEW,
                                IDS_HELPTOPIC_LICENSE_EDIT,
                                IDS_HELPTOPIC_ADDNFO,
                                IDS_HELPTOPIC_ADDUSER,
                                IDS_HELPTOPIC_WINDOW_NEW,
                                IDS_HELPTOPIC_WINDOW_CASCADE,
                                IDS_HELPTOPIC_WINDOW_TILE,
                                IDS_HELPTOPIC_WINDOW_ARRANGE,
                                IDS_HELPTOPIC_OPEN_DIALOG,
                                IDS_HELPTOPIC_ABOUTBOX,
                                IDS_HELPTOPIC_GETUSERNAME,
                                IDS_HELPTOPIC_GETPASSWORD,
                                IDS_HELPTOPIC_LCFVIEW,
                                IDS_HELPTOPIC_GLOBALVIEW,
                                IDS_HELPTOPIC_LICENSEVIEW,
                                IDS_HELPTOPIC_LOGIN_DIALOG,
                                IDS_HELPTOPIC_SETPASSWORD,
                                IDS_HELPTOPIC_ADDNFO_DIALOG,
                                IDS_HELPTOPIC_FIND,
                                IDS_HELPTOPIC_RELOAD,
                                IDS_HELPTOPIC_REPORT,
                                IDS_HELPTOPIC_NOTICE};
    for (unsigned id : strings)
        keys.push_back({ResourceType::String, id});
    return keys;
}

// Every command a menu, toolbar or accelerator table of the module sends.
std::set<unsigned> Commands(HINSTANCE h) {
    // A set, because the same command can come from a menu, a button and a key and should count
    // once. A table that fails to load is passed over here without a failure, so callers should
    // check that enough commands were found.
    std::set<unsigned> cmds;
    // A lambda cannot refer to itself by name, so it is handed to itself as the first argument.
    // The return type is written out because it could not be deduced while the body is already
    // calling itself.
    auto walk = [&](auto&& self, const std::vector<MenuItemTemplate>& items) -> void {
        for (const MenuItemTemplate& i : items) {
            // A pop-up only opens its items, so its own id is not collected, and a separator sends
            // nothing.
            if (i.popup)
                self(self, i.items);
            else if (!i.separator)
                cmds.insert(i.id);
        }
    };
    for (unsigned id : {IDR_MAINFRAME, IDR_LCFTYPE, IDR_LCFFORMTYPE, IDR_TREE_CONTEXT}) {
        MenuTemplate m;
        if (LoadMenuTemplate(h, id, m))
            walk(walk, m.items);
    }
    ToolBarTemplate tb;
    // A 0 in the toolbar's list stands for a place without a command, so it is left out.
    if (LoadToolBarTemplate(h, IDR_MAINTOOLBAR, tb))
        for (unsigned c : tb.commands)
            if (c)
                cmds.insert(c);
    for (unsigned id : {IDR_MAINFRAME, IDR_LCFTYPE, IDR_LCFFORMTYPE}) {
        std::vector<AcceleratorEntry> acc;
        if (LoadAcceleratorTable(h, id, acc))
            for (const AcceleratorEntry& a : acc)
                cmds.insert(a.command);
    }
    return cmds;
}

// The inserts of a text ("%1", "%2", "%s"), in order.
std::string Inserts(const std::string& s) {
    std::string out;
    // Stops one short of the end, so that two characters can be taken at each "%"; a "%" at the
    // very end is ignored. Written as i + 1 < size because size - 1 would wrap around for an empty
    // text. "between %1 and %2." gives "%1 %2 ", with a space after each insert, the last one
    // included.
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '%')
            out += s.substr(i, 2) + " ";
    return out;
}

// Each test of this fixture runs once per library name listed in INSTANTIATE_TEST_SUITE_P below,
// and loads the library anew. The parameter is already set when the members are built, so module
// can use it. If the library does not load, the fatal check in SetUp keeps the test body from
// running on a null handle.
class LocaleLibraries : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_NE(module.handle(), nullptr) << GetParam(); }
    LoadedModule module{GetParam()};
};

TEST_P(LocaleLibraries, HoldEveryResourceTheProgramUses) {
    std::vector<Key> dir = Directory(module.handle());
    // Uses EXPECT so that one run lists every missing resource. Resources beyond the required ones
    // are not reported here.
    for (const Key& k : RequiredResources())
        EXPECT_TRUE(std::find(dir.begin(), dir.end(), k) != dir.end())
            << "type " << unsigned(k.type) << " id " << k.id << " is missing";
}

TEST_P(LocaleLibraries, EveryCommandHasAPromptAndNoneSaves) {
    std::set<unsigned> cmds = Commands(module.handle());
    // Guards the loop below: if the menus and tables had not loaded, there would be few or no
    // commands to check and the test would pass without having shown anything.
    EXPECT_GT(cmds.size(), 20u);
    for (unsigned c : cmds) {
        std::string prompt;
        // A command and its prompt share one id, so the command number is looked up directly as a
        // string id.
        EXPECT_TRUE(LoadResString(module.handle(), c, prompt)) << "command " << c << " has no prompt string";
    }
    // The file-save commands must not be offered: changes go to the store at once.
    EXPECT_EQ(cmds.count(57603), 0u);
    EXPECT_EQ(cmds.count(57604), 0u);
}

TEST_P(LocaleLibraries, TreeKeysDeleteCopyPasteAndContextMenuOnlyWhereMeant) {
    struct Expected {
        unsigned key;
        bool shift, control;
        unsigned command;
    };
    const Expected tree[] = {{VK_DELETE, false, false, ID_EDIT_DELETE},
                             {'C', false, true, ID_EDIT_COPY},
                             {'V', false, true, ID_EDIT_PASTE},
                             {VK_APPS, false, false, ID_EDIT_CONTEXTMENU},
                             {VK_F10, true, false, ID_EDIT_CONTEXTMENU}};
    std::vector<AcceleratorEntry> acc;
    ASSERT_TRUE(LoadAcceleratorTable(module.handle(), IDR_LCFTYPE, acc));
    for (const Expected& e : tree) {
        // The modifiers have to match exactly: the row for 'C' accepts Ctrl+C but not Ctrl+Shift+C
        // or Ctrl+Alt+C. virtKey is checked too, because without it the key number would mean a
        // character and not a key.
        bool found = std::any_of(acc.begin(), acc.end(), [&](const AcceleratorEntry& a) {
            return a.virtKey && a.key == e.key && a.shift == e.shift && a.control == e.control && !a.alt &&
                   a.command == e.command;
        });
        EXPECT_TRUE(found) << "key " << e.key << " for command " << e.command;
    }
    for (unsigned table : {IDR_MAINFRAME, IDR_LCFFORMTYPE}) {
        // acc still holds the tree's table at this point. The loader has to replace its contents,
        // or the tree's own Delete entry would fail the check below.
        ASSERT_TRUE(LoadAcceleratorTable(module.handle(), table, acc));
        for (const AcceleratorEntry& a : acc) {
            // Wider than the tree check: Delete is refused here with any combination of modifiers.
            EXPECT_FALSE(a.virtKey && a.key == VK_DELETE) << "Delete in table " << table;
            EXPECT_NE(a.command, unsigned(ID_EDIT_CONTEXTMENU)) << "context menu key in table " << table;
        }
    }
}

TEST_P(LocaleLibraries, ContextMenuHasOnePopupPerItemKind) {
    MenuTemplate m;
    ASSERT_TRUE(LoadMenuTemplate(module.handle(), IDR_TREE_CONTEXT, m));
    // Exactly four entries at the top level, each a pop-up with something in it; a plain command
    // or a separator beside them fails the test.
    ASSERT_EQ(m.items.size(), 4u);
    for (const MenuItemTemplate& i : m.items)
        EXPECT_TRUE(i.popup && !i.items.empty());
}

TEST_P(LocaleLibraries, DialogControlsHaveTheClassesAndStylesTheCodeExpects) {
    // Every bit in required must be set and every bit in forbidden must be clear; 0 places no
    // demand. className is compared exactly, including its case.
    struct ControlCase {
        unsigned dialog;
        int control;
        const char* className;
        uint32_t required, forbidden;
    };
    const ControlCase cases[] = {
        {IDD_ABOUTBOX, IDC_ABOUT_TITLE, "Static", 0, 0},
        {IDD_ABOUTBOX, IDC_ABOUT_VERSION, "Static", 0, 0},
        {IDD_ABOUTBOX, IDC_ABOUT_COPYRIGHT, "Static", 0, SS_NOPREFIX}, // its ampersands arrive doubled
        {IDD_ABOUTBOX, IDOK, "Button", 0, 0},
        {IDD_LCFVIEW, IDC_TREE, "SysTreeView32", 0, TVS_DISABLEDRAGDROP},
        {IDD_LCFVIEW, IDC_VIEWBY, "SysTabControl32", 0, 0},
        {IDD_LCFVIEW, IDC_USERLINE, "Static", 0, 0},
        {IDD_GLOBALVIEW, IDC_LEVEL, "ComboBox", CBS_DROPDOWNLIST, CBS_SORT},
        {IDD_GLOBALVIEW, IDC_PASSWORD_SET, "Button", 0, 0},
        {IDD_SETPASSWORD, IDC_NEW_PASSWORD, "Edit", ES_PASSWORD, 0},
        {IDD_SETPASSWORD, IDC_CONFIRM_PASSWORD, "Edit", ES_PASSWORD, 0},
        {IDD_SETPASSWORD, IDC_PASSWORD, "Edit", ES_PASSWORD, 0},
        {IDD_SETPASSWORD, IDOK, "Button", 0, 0},
        {IDD_SETPASSWORD, IDCANCEL, "Button", 0, 0},
        {IDD_LOGIN, IDC_LEVEL, "ComboBox", CBS_DROPDOWNLIST, CBS_SORT}, // keeps the order of its entries
        {IDD_LOGIN, IDC_PASSWORD, "Edit", ES_PASSWORD, 0},
        {IDD_GETUSERNAME, IDC_PROMPT, "Static", 0, 0},
        {IDD_GETUSERNAME, IDC_VALUE, "Edit", 0, ES_PASSWORD},
        {IDD_GETPASSWORD, IDC_PROMPT, "Static", 0, 0},
        {IDD_GETPASSWORD, IDC_VALUE, "Edit", 0, 0},
        {IDD_LICENSEVIEW, IDC_LICENSE_NAME, "Edit", 0, ES_READONLY},
        {IDD_LICENSEVIEW, IDC_LICENSE_TEXT1, "Edit", 0, 0},
        {IDD_LICENSEVIEW, IDC_LICENSE_TEXT2, "Edit", 0, 0},
        {IDD_LICENSEVIEW, IDC_LICENSE_TEXT3, "Edit", 0, 0},
        {IDD_LICENSEVIEW, IDC_LICENSE_TEXT4, "Edit", ES_MULTILINE, 0},
        {IDD_LICENSEVIEW, IDC_LICENSE_SAVE, "Button", 0, 0},
        {IDD_LICENSEVIEW, IDC_LICENSE_TABS, "SysTabControl32", 0, 0},
    };
    for (const ControlCase& c : cases) {
        DialogTemplate dlg;
        ASSERT_TRUE(LoadDialogTemplate(module.handle(), c.dialog, dlg)) << c.dialog;
        auto it = std::find_if(dlg.controls.begin(), dlg.controls.end(),
                               [&](const DialogControlTemplate& t) { return t.id == c.control; });
        // Fatal, because the iterator is dereferenced in the lines that follow.
        ASSERT_NE(it, dlg.controls.end()) << "dialog " << c.dialog << " has no control " << c.control;
        EXPECT_EQ(it->className, c.className) << "dialog " << c.dialog << " control " << c.control;
        // Compared with the whole mask, not just with zero, because a style can span several bits:
        // CBS_DROPDOWNLIST is 3 and CBS_DROPDOWN is 2, so a plain drop-down would pass a test for
        // any common bit.
        EXPECT_EQ(it->style & c.required, c.required) << "dialog " << c.dialog << " control " << c.control;
        EXPECT_EQ(it->style & c.forbidden, 0u) << "dialog " << c.dialog << " control " << c.control;
        // find_if stops at the first match, so a second control with the same id would go
        // unnoticed; the count makes sure that the one checked is the only one.
        EXPECT_EQ(std::count_if(dlg.controls.begin(), dlg.controls.end(),
                                [&](const DialogControlTemplate& t) { return t.id == c.control; }),
                  1)
            << "dialog " << c.dialog << " control " << c.control;
    }
    for (unsigned form : {IDD_LCFVIEW, IDD_GLOBALVIEW, IDD_LICENSEVIEW}) {
        DialogTemplate dlg;
        ASSERT_TRUE(LoadDialogTemplate(module.handle(), form, dlg));
        // Masks both bits and compares with one of them, which asks for WS_CHILD set and WS_POPUP
        // clear in a single step. The forms are meant to sit inside another window, not to stand
        // alone.
        EXPECT_EQ(dlg.style & (WS_CHILD | WS_POPUP), uint32_t(WS_CHILD)) << "form " << form;
    }
}

TEST_P(LocaleLibraries, LicenceEditorListsItsPageFirstThenTheSharedControls) {
    DialogTemplate dlg;
    ASSERT_TRUE(LoadDialogTemplate(module.handle(), IDD_LICENSEVIEW, dlg));
    // Maps each control id to its position in the template. When several controls share an id, the
    // last position wins.
    std::map<int, size_t> at;
    for (size_t i = 0; i < dlg.controls.size(); ++i)
        at[dlg.controls[i].id] = i;
    // at() throws for an id that is not in the dialog, and the test then fails, whereas [] would
    // add the id at position 0 and pass this line.
    EXPECT_EQ(at.at(IDC_LICENSE_PAGE0), 0u);
    // Position decides what belongs to the page: the page control comes first at 0, the edits lie
    // between it and the save button, and the tab control follows the button. Moving an edit
    // behind the button in the template breaks this.
    for (int edit : {IDC_LICENSE_NAME, IDC_LICENSE_TEXT1, IDC_LICENSE_TEXT2, IDC_LICENSE_TEXT3, IDC_LICENSE_TEXT4})
        EXPECT_LT(at.at(edit), at.at(IDC_LICENSE_SAVE)) << "edit " << edit << " is not on page 0";
    EXPECT_LT(at.at(IDC_LICENSE_SAVE), at.at(IDC_LICENSE_TABS));
}

TEST_P(LocaleLibraries, PicturesFitTheirUse) {
    ImageResource kinds;
    ASSERT_TRUE(LoadBitmapResource(module.handle(), IDB_ITEMKINDS, kinds));
    EXPECT_EQ(kinds.imageWidth, 16);
    EXPECT_EQ(kinds.height, 16);
    EXPECT_GE(kinds.width / 16, 4);
    EXPECT_TRUE(kinds.hasTransparentColor);
    EXPECT_EQ(kinds.transparentColor, 0x00FF00u);

    ToolBarTemplate tb;
    ImageResource strip;
    ASSERT_TRUE(LoadToolBarTemplate(module.handle(), IDR_MAINTOOLBAR, tb));
    ASSERT_TRUE(LoadBitmapResource(module.handle(), IDR_MAINTOOLBAR, strip));
    EXPECT_EQ(strip.imageWidth, tb.buttonWidth);
    EXPECT_EQ(long(strip.width / strip.imageWidth),
              std::count_if(tb.commands.begin(), tb.commands.end(), [](unsigned c) { return c != 0; }));

    // The same pictures twice as large, for scaled screens: as many, at twice the size, the same key colour.
    for (auto [small, large] : {std::pair{&kinds, IDB_ITEMKINDS_LARGE}, std::pair{&strip, IDB_MAINTOOLBAR_LARGE}}) {
        ImageResource big;
        ASSERT_TRUE(LoadBitmapResource(module.handle(), large, big)) << large;
        EXPECT_EQ(big.imageWidth, 2 * small->imageWidth) << large;
        EXPECT_EQ(big.height, 2 * small->height) << large;
        EXPECT_EQ(big.width, 2 * small->width) << large;
        EXPECT_EQ(big.hasTransparentColor, small->hasTransparentColor) << large;
        EXPECT_EQ(big.transparentColor, small->transparentColor) << large;
    }

    for (unsigned id = IDC_DRAG_MULTI_COPY; id <= IDC_DRAG_MULTI_MOVE; ++id) {
        ImageResource cur;
        ASSERT_TRUE(LoadCursorResource(module.handle(), id, cur)) << id;
        EXPECT_EQ(cur.width, 32) << id;
        EXPECT_LT(cur.hotspotX, cur.width) << id;
    }
}

// The parts are taken out of one document string by index. IDR_LCFTYPE has a name for new files, a
// filter and an extension; for IDR_LCFFORMTYPE the same three lookups must fail, so an empty or
// absent part has to be reported as false and not as an empty success.
TEST_P(LocaleLibraries, DocumentStringsOfferOnlyTheTreeTemplateForFiles) {
    std::string part;
    ASSERT_TRUE(LoadDocStringPart(module.handle(), IDR_LCFTYPE, DocStringFilterExt, part));
    EXPECT_EQ(part, ".lcf");
    ASSERT_TRUE(LoadDocStringPart(module.handle(), IDR_LCFTYPE, DocStringFilterName, part));
    EXPECT_NE(part.find("*.lcf"), std::string::npos);
    EXPECT_TRUE(LoadDocStringPart(module.handle(), IDR_LCFTYPE, DocStringFileNewName, part));
    EXPECT_TRUE(LoadDocStringPart(module.handle(), IDR_LCFTYPE, DocStringRegFileTypeId, part));
    EXPECT_FALSE(LoadDocStringPart(module.handle(), IDR_LCFFORMTYPE, DocStringFileNewName, part));
    EXPECT_FALSE(LoadDocStringPart(module.handle(), IDR_LCFFORMTYPE, DocStringFilterExt, part));
    EXPECT_FALSE(LoadDocStringPart(module.handle(), IDR_LCFFORMTYPE, DocStringFilterName, part));
}

TEST_P(LocaleLibraries, FormatStringsCarryTheirInserts) {
    // Written in the form that Inserts returns, with a space after each insert; "" means that the
    // text must have none. The order counts as well: a translation that puts %2 before %1 gives
    // "%2 %1 " and fails.
    const std::pair<unsigned, const char*> inserts[] = {{IDS_PASTE_KIND_MISMATCH, "%1 %2 "},
                                                        {IDS_NFO_NO_COPY_SOURCE, "%1 "},
                                                        {IDS_USERNAME_PROMPT, "%1 "},
                                                        {IDS_USERLINE, "%1 "},
                                                        {IDS_HELP_TOPIC_REQUEST, "%s "},
                                                        {AFX_IDP_PARSE_INT_RANGE, "%1 %2 "},
                                                        {AFX_IDP_PARSE_STRING_SIZE, "%1 "},
                                                        {IDS_USERLINE_UNKNOWN, ""},
                                                        {IDS_SAVE_CHANGES, ""}};
    for (const auto& [id, expected] : inserts) {
        std::string s;
        ASSERT_TRUE(LoadResString(module.handle(), id, s)) << id;
        EXPECT_EQ(Inserts(s), expected) << "string " << id << ": " << s;
    }
}

// The mnemonic letter of a text ("&" before it, "&&" a literal "&"), lower-cased; empty when it has none.
std::string Mnemonic(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // One character, ASCII or a UTF-8 sequence; only ASCII letters are folded.
        char32_t c = 0;
        const size_t n = std::max<size_t>(1, Utf8SequenceAt(std::string_view(text).substr(i + 1), c));
        std::string letter = text.substr(i + 1, n);
        if (n == 1)
            letter[0] = char(std::tolower(static_cast<unsigned char>(letter[0])));
        else if (letter == "\xC3\x96" || letter == "\xC3\x84" || letter == "\xC3\x9C") // Ö Ä Ü
            letter[1] = char(letter[1] + 0x20);
        return letter;
    }
    return std::string();
}

// The mnemonics a dialog template offers: its controls' texts, except statics that show "&" as it stands.
std::vector<std::pair<std::string, std::string>> DialogMnemonics(const DialogTemplate& dt) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const DialogControlTemplate& c : dt.controls) {
        if (c.className == "Static" && (c.style & SS_NOPREFIX))
            continue;
        if (std::string m = Mnemonic(c.text); !m.empty())
            found.emplace_back(m, c.text);
    }
    return found;
}

// The letters used more than once, each with the texts that use it.
std::string Clashes(const std::vector<std::pair<std::string, std::string>>& mnemonics) {
    std::map<std::string, std::vector<std::string>> byLetter;
    for (const auto& [letter, text] : mnemonics)
        byLetter[letter].push_back(text);
    std::string clashes;
    for (const auto& [letter, texts] : byLetter)
        if (texts.size() > 1) {
            clashes += "'" + letter + "':";
            for (const std::string& t : texts)
                clashes += " \"" + t + "\"";
            clashes += "; ";
        }
    return clashes;
}

TEST_P(LocaleLibraries, MnemonicsAreUniqueWithinEachDialogEachFormWithItsMenuBarAndEachMenu) {
    // Every dialog of the library alone.
    int nDialogs = 0;
    for (const Key& k : Directory(module.handle())) {
        if (k.type != ResourceType::Dialog)
            continue;
        DialogTemplate dt;
        ASSERT_TRUE(LoadDialogTemplate(module.handle(), k.id, dt)) << k.id;
        ++nDialogs;
        EXPECT_EQ(Clashes(DialogMnemonics(dt)), "") << "dialog " << k.id;
    }
    EXPECT_GE(nDialogs, 8);

    // Each form together with the menu bar of the frame it is shown in; every menu's own entries.
    struct Form {
        unsigned dialog;
        unsigned menu;
    };
    for (const Form& f : {Form{IDD_LCFVIEW, IDR_LCFTYPE}, Form{IDD_GLOBALVIEW, IDR_LCFFORMTYPE},
                          Form{IDD_LICENSEVIEW, IDR_LCFFORMTYPE}}) {
        DialogTemplate dt;
        MenuTemplate menu;
        ASSERT_TRUE(LoadDialogTemplate(module.handle(), f.dialog, dt));
        ASSERT_TRUE(LoadMenuTemplate(module.handle(), f.menu, menu));
        std::vector<std::pair<std::string, std::string>> mnemonics = DialogMnemonics(dt);
        for (const MenuItemTemplate& title : menu.items) {
            EXPECT_NE(Mnemonic(title.text), "") << title.text;
            mnemonics.emplace_back(Mnemonic(title.text), title.text);
        }
        EXPECT_EQ(Clashes(mnemonics), "") << "form " << f.dialog << " in menu " << f.menu;
    }
    for (unsigned id : {IDR_MAINFRAME, IDR_LCFTYPE, IDR_LCFFORMTYPE}) {
        MenuTemplate menu;
        ASSERT_TRUE(LoadMenuTemplate(module.handle(), id, menu));
        std::vector<std::pair<std::string, std::string>> titles;
        for (const MenuItemTemplate& popup : menu.items) {
            titles.emplace_back(Mnemonic(popup.text), popup.text);
            std::vector<std::pair<std::string, std::string>> entries;
            for (const MenuItemTemplate& item : popup.items)
                if (std::string m = Mnemonic(item.text); !m.empty())
                    entries.emplace_back(m, item.text);
            EXPECT_EQ(Clashes(entries), "") << "menu " << id << " " << popup.text;
        }
        EXPECT_EQ(Clashes(titles), "") << "menu bar " << id;
    }
}

// A further language library gets all the tests above by being added to this list. The comparison
// below names its two libraries itself and has to be extended separately.
INSTANTIATE_TEST_SUITE_P(Languages, LocaleLibraries, ::testing::Values("QvrENU4.dll", "QvrDEU4.dll"));

TEST(LocaleLibrariesCompared, GermanHasTheSameResourcesInsertsAndPromptPartsAsEnglish) {
    LoadedModule enu("QvrENU4.dll"), deu("QvrDEU4.dll");
    std::vector<Key> e = Directory(enu.handle()), d = Directory(deu.handle());
    // Two libraries without a readable blob would give two empty lists, which are equal, so the
    // comparison needs this check first.
    ASSERT_FALSE(e.empty());
    // Compares the lists position by position, so both libraries must hold the same resources in
    // the same order.
    EXPECT_TRUE(e == d) << "the two libraries do not hold the same resources";
    for (const Key& k : e) {
        if (k.type != ResourceType::String)
            continue;
        // Declared inside the loop so that a text that fails to load is compared as empty, not as
        // the text of the previous id.
        std::string es, ds;
        LoadResString(enu.handle(), k.id, es);
        LoadResString(deu.handle(), k.id, ds);
        EXPECT_EQ(Inserts(es), Inserts(ds)) << "string " << k.id;
        // Command prompts ("status text\ntool tip") and document strings are split at "\n": same parts in both.
        if (k.id >= 32768 || k.id == IDR_LCFTYPE || k.id == IDR_LCFFORMTYPE) {
            // Equal numbers of line breaks mean equal numbers of parts: a prompt with a status
            // text and a tool tip has one break in both languages. Without it, a translation would
            // lose its tool tip or shift the later parts of a document string.
            EXPECT_EQ(std::count(es.begin(), es.end(), '\n'), std::count(ds.begin(), ds.end(), '\n')) << k.id;
        }
    }
}

TEST(LocaleLibrariesCompared, EnglishUsesTheFrameworkPromptsAsGivenAndAFilterEndingInABar) {
    LoadedModule enu("QvrENU4.dll");
    const std::pair<unsigned, const char*> texts[] = {
        {AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
        {AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %1 characters."},
        {AFX_IDP_PARSE_UINT, "Please enter a positive integer."},
        {AFX_IDP_PARSE_DATETIME, "Please enter a date and/or time."},
        {AFX_IDP_PRINT_PREVIEW_MISSING, "The print preview could not be loaded: %1"},
        {IDS_GUEST_NAME, "Guest"}};
    std::string s;
    for (const auto& [id, text] : texts) {
        ASSERT_TRUE(LoadResString(enu.handle(), id, s)) << id;
        EXPECT_EQ(s, text);
    }
    ASSERT_TRUE(LoadResString(enu.handle(), IDS_NFO_FILTER, s));
    // The filter is a row of descriptions and patterns, each closed by a bar, and the last bar
    // must be there too.
    EXPECT_EQ(s.back(), '|');
    // Takes the six characters after the first bar, which is the first pattern with its closing
    // bar: "X|*.nfo|" has the bar at 1, so the piece starts at 2. Including the closing bar makes
    // sure that no second pattern follows within the same entry.
    EXPECT_EQ(s.substr(s.find('|') + 1, 6), "*.nfo|");
}

} // namespace
