// The file dialog made from resources: its title, its filter list and the default extension that the first
// pattern gives.
#include <gtest/gtest.h>

#include "addinfobase.h"
#include "module.h"
#include "resource_module.h"

namespace {

// The strings come from a small library of the test's own: string 1 is the title and each row
// names its filter string.
TEST(GoodFileDialog, TakesTitleAndFilterFromResourcesAndTheDefaultExtensionFromTheFirstPattern) {
    HMODULE hStrings = LoadLibraryExA(TOLVANE_BIN_DIR "/DialogsTestStrings.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(hStrings, nullptr);
    AfxSetResourceHandle(hStrings);
    // Only a single pattern with a plain extension gives a default: *.nfo gives nfo, whereas *.*,
    // the pair *.png *.jpg, the wildcard in *.bak? and the bare *. give none.
    const struct {
        UINT filter;
        const char* defExt; // null: none
        std::vector<std::string> filters;
    } rows[] = {
        {2, "nfo", {"Infobases (*.nfo)", "All files (*)"}},
        {3, nullptr, {"Everything (*.*)"}},
        {4, nullptr, {"Pictures (*.png *.jpg)"}},
        {5, nullptr, {"Backups (*.bak?)"}},
        {6, nullptr, {"Plain (*.)"}},
        {99, nullptr, {}}, // no such string
    };
    for (const auto& row : rows) {
        CGoodFileDialog dlg(CGoodFileDialog::kOpenExisting, 1, row.filter, 10160, nullptr);
        EXPECT_STREQ(dlg.m_ofn.lpstrTitle, "Choose");
        if (row.defExt)
            EXPECT_STREQ(dlg.m_ofn.lpstrDefExt, row.defExt) << row.filter;
        else
            EXPECT_EQ(dlg.m_ofn.lpstrDefExt, nullptr) << row.filter;
        // For the missing string 99 the list is empty, yet title, filter index, help id and flags
        // are the same as in the other rows.
        EXPECT_EQ(dlg.GetNameFilters(), row.filters) << row.filter;
        EXPECT_EQ(dlg.m_ofn.nFilterIndex, 1u);
        EXPECT_EQ(dlg.m_nIDHelp, 10160u);
        EXPECT_TRUE(dlg.m_bOpenFileDialog);
        const DWORD dwFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_SHAREAWARE | OFN_LONGNAMES;
        EXPECT_EQ(dlg.m_ofn.Flags & dwFlags, dwFlags);
        EXPECT_EQ(dlg.m_ofn.Flags & OFN_ALLOWMULTISELECT, 0u) << "multiple selection is the add-infobase dialog's";
    }
    // The handle is taken back before the library is freed, so later lookups cannot reach an
    // unloaded module.
    AfxSetResourceHandle(nullptr);
    FreeLibrary(hStrings);
}

} // namespace
