// The reader never reads outside a blob: a real blob cut short or with bytes changed must parse or fail, but
// never overrun. Each damaged copy lives in a buffer of exactly its size, so the address sanitizer catches
// any read past its end.
#include <cstring>
#include <vector>

#include "module_fixture.h"
#include "resource_templates.h"

namespace {

struct Entry {
    ResourceType type;
    unsigned id;
};

// Parses every resource of the blob that it can find, as its own type.
void ParseEverything(const ResourceData& blob, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        ResourceData res;
        if (!FindResourceInBlob(blob, e.type, e.id, res))
            continue;
        MenuTemplate menu;
        DialogTemplate dlg;
        std::vector<AcceleratorEntry> acc;
        ToolBarTemplate tb;
        ImageResource img;
        std::vector<ImageResource> icon;
        switch (e.type) {
        case ResourceType::Menu:
            ParseMenuTemplate(res, menu);
            break;
        case ResourceType::Dialog:
            ParseDialogTemplate(res, dlg);
            break;
        case ResourceType::Accelerator:
            ParseAcceleratorTable(res, acc);
            break;
        case ResourceType::ToolBar:
            ParseToolBarTemplate(res, tb);
            break;
        case ResourceType::Bitmap:
            ParseBitmapResource(res, img);
            break;
        case ResourceType::Cursor:
            ParseCursorResource(res, img);
            break;
        case ResourceType::Icon:
            ParseIconResource(res, icon);
            break;
        case ResourceType::String:
            break;
        }
    }
}

void SetU32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
}

const std::vector<Entry> kEntries = {
    {ResourceType::String, 7},       {ResourceType::Menu, 10},    {ResourceType::Dialog, 20},
    {ResourceType::Accelerator, 30}, {ResourceType::ToolBar, 40}, {ResourceType::Bitmap, 40},
    {ResourceType::Bitmap, 41},      {ResourceType::Cursor, 50},  {ResourceType::Icon, 60}};

TEST(BlobBounds, TruncatedAndDamagedBlobsNeverOverrun) {
    LoadedModule module("restest_all.dll");
    ResourceData blob;
    ASSERT_TRUE(GetResourceBlob(module.handle(), blob));
    const std::vector<unsigned char> original(blob.data, blob.data + blob.size);

    // Cut short, with the header's total size saying so: entries beyond the end are gone, the rest parse.
    for (size_t len = 0; len <= original.size(); len += (len < 400 ? 1 : 37)) {
        std::vector<unsigned char> cut(original.begin(), original.begin() + long(len));
        if (len >= 16)
            SetU32(cut, 8, uint32_t(len));
        cut.shrink_to_fit();
        ParseEverything({cut.data(), cut.size()}, kEntries);
    }
    // Every byte of the directory and of the payloads' first bytes set to 0xFF in turn.
    for (size_t at = 16; at < original.size() && at < 2000; ++at) {
        std::vector<unsigned char> bad = original;
        bad[at] = 0xFF;
        ParseEverything({bad.data(), bad.size()}, kEntries);
    }
}

TEST(BlobBounds, MalformedHeadersHaveNoResources) {
    LoadedModule module("restest_all.dll");
    ResourceData blob;
    ASSERT_TRUE(GetResourceBlob(module.handle(), blob));
    const std::vector<unsigned char> original(blob.data, blob.data + blob.size);
    struct Damage {
        size_t at;
        uint32_t value;
    };
    const Damage damages[] = {
        {0, 0x53525658},  // wrong magic ("XVRS")
        {4, 2},           // unknown version
        {8, 12345},       // total size that is not the blob's size
        {12, 0x10000000}, // more entries than the blob can hold
    };
    for (const Damage& d : damages) {
        std::vector<unsigned char> bad = original;
        SetU32(bad, d.at, d.value);
        ResourceData res;
        EXPECT_FALSE(FindResourceInBlob({bad.data(), bad.size()}, ResourceType::String, 7, res)) << "offset " << d.at;
    }
    ResourceData res;
    EXPECT_TRUE(FindResourceInBlob({original.data(), original.size()}, ResourceType::String, 7, res));
    EXPECT_FALSE(FindResourceInBlob({nullptr, 0}, ResourceType::String, 7, res));
    EXPECT_FALSE(FindResourceInBlob({original.data(), 15}, ResourceType::String, 7, res));
}

TEST(BlobBounds, PayloadsWithImpossibleCountsOrDeepNestingAreRefused) {
    auto u32 = [](std::vector<unsigned char>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    std::vector<unsigned char> menu;
    u32(menu, 0xFFFFFFFF); // a count far beyond the bytes that follow
    MenuTemplate m;
    EXPECT_FALSE(ParseMenuTemplate({menu.data(), menu.size()}, m));

    std::vector<unsigned char> deep; // pop-ups nested one level deeper than allowed
    for (int i = 0; i <= kResMaxMenuDepth + 1; ++i) {
        u32(deep, 1);
        u32(deep, ResMenuPopup);
        u32(deep, 0);
        u32(deep, 0);
    }
    u32(deep, 0);
    EXPECT_FALSE(ParseMenuTemplate({deep.data(), deep.size()}, m));
    EXPECT_TRUE(m.items.empty());

    std::vector<unsigned char> trailing; // a well-formed empty menu followed by a stray byte
    u32(trailing, 0);
    trailing.push_back(0);
    EXPECT_FALSE(ParseMenuTemplate({trailing.data(), trailing.size()}, m));
}

} // namespace
