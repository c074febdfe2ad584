// Every kind of resource goes through the compiler into a library and comes back through the parsed loaders.
#include <string>
#include <vector>

#include "module_fixture.h"
#include "resource_symbols.h"
#include "resource_templates.h"

namespace {

// Each test here loads entries from one compiled library by number and compares what the loaders
// fill in with literal values. The fixture opens the library anew for each test and releases it
// when the test object is destroyed. Most tests assert the load and the list sizes before they
// index into the result, so a failed load stops the test instead of reading past the end. The last
// test turns this round and asks for entries that must not load.
class RoundTrip : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no loader is tried on a
    // library that did not open.
    void SetUp() override { ASSERT_NE(module.handle(), nullptr); }
    LoadedModule module{"restest_all.dll"};
};

TEST_F(RoundTrip, MenuKeepsNestingFlagsAndTexts) {
    MenuTemplate menu;
    ASSERT_TRUE(LoadMenuTemplate(module.handle(), 10, menu));
    ASSERT_EQ(menu.items.size(), 2u);
    const MenuItemTemplate& file = menu.items[0];
    EXPECT_TRUE(file.popup);
    EXPECT_EQ(file.text, "&File");
    ASSERT_EQ(file.items.size(), 3u);
    // The text comes back raw: the ampersand and the tab with the shortcut stay in it, just as the
    // doubled ampersand does further down.
    EXPECT_EQ(file.items[0].text, "&First\tCtrl+F");
    EXPECT_EQ(file.items[0].id, 40001u);
    EXPECT_FALSE(file.items[0].grayed || file.items[0].checked || file.items[0].popup || file.items[0].separator);
    EXPECT_TRUE(file.items[1].separator);
    EXPECT_EQ(file.items[1].id, 0u);
    const MenuItemTemplate& more = file.items[2];
    ASSERT_TRUE(more.popup);
    ASSERT_EQ(more.items.size(), 2u);
    EXPECT_TRUE(more.items[0].grayed);
    EXPECT_FALSE(more.items[0].checked);
    EXPECT_EQ(more.items[1].text, "Th&ird && co");
    EXPECT_TRUE(more.items[1].checked && more.items[1].grayed);
    EXPECT_EQ(more.items[1].id, 40003u);
    // Compared byte for byte with this literal, so the loader must return text in the encoding the
    // string literals use.
    EXPECT_EQ(menu.items[1].text, "Gr&üße");
    ASSERT_EQ(menu.items[1].items.size(), 1u);
    EXPECT_EQ(menu.items[1].items[0].id, 40002u);
}

TEST_F(RoundTrip, DialogKeepsEveryFieldAndTheControlOrder) {
    DialogTemplate dlg;
    ASSERT_TRUE(LoadDialogTemplate(module.handle(), 20, dlg));
    // Equality on the whole mask also catches bits that were added: DS_SETFONT would fail here
    // although the dialog has a font.
    EXPECT_EQ(dlg.style, uint32_t(DS_MODALFRAME | WS_POPUP | WS_CAPTION));
    EXPECT_EQ(dlg.exStyle, uint32_t(WS_EX_CONTEXTHELP));
    EXPECT_EQ(dlg.x, 5);
    EXPECT_EQ(dlg.y, 6);
    EXPECT_EQ(dlg.cx, 200);
    EXPECT_EQ(dlg.cy, 100);
    EXPECT_EQ(dlg.helpId, 77u);
    EXPECT_EQ(dlg.caption, "Caption ö");
    EXPECT_EQ(dlg.fontName, "DejaVu Sans");
    EXPECT_EQ(dlg.pointSize, 9);
    ASSERT_EQ(dlg.controls.size(), 3u);

    const DialogControlTemplate& label = dlg.controls[0];
    EXPECT_EQ(label.className, "Static");
    EXPECT_EQ(label.text, "&Name:");
    EXPECT_EQ(label.id, IDC_STATIC);
    EXPECT_EQ(label.style, uint32_t(WS_CHILD | WS_VISIBLE | SS_LEFT)); // controls are visible children by default

    const DialogControlTemplate& edit = dlg.controls[1];
    EXPECT_EQ(edit.className, "Edit");
    EXPECT_EQ(edit.text, "");
    EXPECT_EQ(edit.id, 2001);
    EXPECT_EQ(edit.x, 48);
    EXPECT_EQ(edit.y, 4);
    EXPECT_EQ(edit.cx, 100);
    EXPECT_EQ(edit.cy, 12);
    EXPECT_EQ(edit.style, uint32_t(WS_CHILD | WS_VISIBLE | ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP));
    EXPECT_EQ(edit.exStyle, uint32_t(WS_EX_CLIENTEDGE));
    EXPECT_EQ(edit.helpId, 99u);

    // BS_PUSHBUTTON is 0, so WS_CHILD is the only bit expected to be set.
    EXPECT_EQ(dlg.controls[2].style, uint32_t(WS_CHILD | BS_PUSHBUTTON)); // NOT WS_VISIBLE clears the default
}

TEST_F(RoundTrip, AcceleratorsKeepKeysModifiersAndCommands) {
    std::vector<AcceleratorEntry> acc;
    ASSERT_TRUE(LoadAcceleratorTable(module.handle(), 30, acc));
    ASSERT_EQ(acc.size(), 4u);
    EXPECT_EQ(acc[0].key, unsigned('C'));
    EXPECT_TRUE(acc[0].virtKey && acc[0].control && !acc[0].shift && !acc[0].alt);
    EXPECT_EQ(acc[0].command, 40001u);
    EXPECT_EQ(acc[1].key, unsigned(VK_DELETE));
    EXPECT_TRUE(acc[1].virtKey && !acc[1].control);
    EXPECT_EQ(acc[2].key, unsigned(VK_F10));
    EXPECT_TRUE(acc[2].shift && acc[2].alt && !acc[2].control);
    // A character key, not a virtual key: it keeps its lower case, while the virtual key of entry
    // 0 is the code of the capital letter.
    EXPECT_EQ(acc[3].key, unsigned('a'));
    EXPECT_FALSE(acc[3].virtKey);
    EXPECT_EQ(acc[3].command, 40003u);
}

TEST_F(RoundTrip, ToolbarAndItsImageStrip) {
    ToolBarTemplate tb;
    // The toolbar and its bitmap share number 40. They are different kinds of resource, so the
    // numbers do not clash.
    ASSERT_TRUE(LoadToolBarTemplate(module.handle(), 40, tb));
    EXPECT_EQ(tb.buttonWidth, 16);
    EXPECT_EQ(tb.buttonHeight, 16);
    ASSERT_EQ(tb.commands.size(), 14u);
    EXPECT_EQ(tb.commands[0], 40001u);
    EXPECT_EQ(tb.commands[1], 0u);
    ImageResource strip;
    ASSERT_TRUE(LoadBitmapResource(module.handle(), 40, strip));
    EXPECT_EQ(strip.imageWidth, 16);
    // Thirteen cells of 16 pixels make 208, one cell fewer than the 14 command entries, of which
    // entry 1 has command 0.
    EXPECT_EQ(strip.width, 16 * 13);
    EXPECT_FALSE(strip.hasTransparentColor);
}

TEST_F(RoundTrip, PicturesArriveAsThePngFilesWithTheirFacts) {
    ImageResource kinds, single, cursor;
    ASSERT_TRUE(LoadBitmapResource(module.handle(), 41, kinds));
    EXPECT_EQ(kinds.width, 64);
    EXPECT_EQ(kinds.height, 16);
    // A strip: 64 pixels at 16 each give four images.
    EXPECT_EQ(kinds.imageWidth, 16);
    EXPECT_TRUE(kinds.hasTransparentColor);
    EXPECT_EQ(kinds.transparentColor, 0x00FF00u);
    // Checked first because the next line reads four bytes from the data.
    ASSERT_GT(kinds.pngSize, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kinds.png), 4), "\x89PNG");

    ASSERT_TRUE(LoadBitmapResource(module.handle(), 42, single));
    // An image width of 0 marks a single picture that is not divided into cells.
    EXPECT_EQ(single.imageWidth, 0);
    EXPECT_EQ(single.width, 32);

    ASSERT_TRUE(LoadCursorResource(module.handle(), 50, cursor));
    EXPECT_EQ(cursor.hotspotX, 3);
    EXPECT_EQ(cursor.hotspotY, 4);
    EXPECT_EQ(cursor.width, 32);

    std::vector<ImageResource> icon;
    ASSERT_TRUE(LoadIconResource(module.handle(), 60, icon));
    ASSERT_EQ(icon.size(), 2u);
    EXPECT_EQ(icon[0].width, 16); // smallest first, whatever the source order
    EXPECT_EQ(icon[1].width, 48);
}

TEST_F(RoundTrip, LoadersFailCleanlyForAbsentIdsAndOtherTypes) {
    MenuTemplate menu;
    DialogTemplate dlg;
    std::vector<AcceleratorEntry> acc;
    ImageResource img;
    EXPECT_FALSE(LoadMenuTemplate(module.handle(), 20, menu)); // 20 is a dialog, not a menu
    EXPECT_FALSE(LoadDialogTemplate(module.handle(), 10, dlg));
    EXPECT_FALSE(LoadAcceleratorTable(module.handle(), 31, acc));
    // 41 is a bitmap, so the cursor loader must not accept it.
    EXPECT_FALSE(LoadCursorResource(module.handle(), 41, img));
    EXPECT_FALSE(LoadMenuTemplate(nullptr, 10, menu));
    // Neither failed menu load may leave items behind in the caller's template.
    EXPECT_TRUE(menu.items.empty());
}

} // namespace
