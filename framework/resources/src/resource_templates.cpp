// Parsing of menus, dialog templates, accelerator tables and toolbars.
#include "resource_templates.h"

#include "byte_reader.h"

namespace {

// Every element takes at least this many bytes, so a count larger than remaining / minimum is malformed;
// checking it first keeps a bad count from reserving huge vectors.
bool CountFits(const ByteReader& r, uint32_t count, size_t minimum) {
    return r.ok() && count <= r.remaining() / minimum;
}

// Reads one menu level: a count, then for each item its flags, id and text, with a popup's own
// level following directly after its text. The recursion therefore has to consume the nested items
// before the next sibling can be read.
bool ReadMenuItems(ByteReader& r, std::vector<MenuItemTemplate>& items, int depth) {
    uint32_t count = r.u32();
    // The top level has depth 0 and a depth equal to kResMaxMenuDepth still passes, so nesting in
    // the data cannot drive the recursion deeper than that. With a minimum of 12 bytes, 30
    // remaining bytes allow a count of at most 2.
    if (depth > kResMaxMenuDepth || !CountFits(r, count, 12))
        return false;
    items.resize(count);
    for (MenuItemTemplate& item : items) {
        uint32_t flags = r.u32();
        item.id = r.u32();
        item.text = r.str();
        item.popup = flags & ResMenuPopup;
        item.separator = flags & ResMenuSeparator;
        item.grayed = flags & ResMenuGrayed;
        item.checked = flags & ResMenuChecked;
        if (item.popup && !ReadMenuItems(r, item.items, depth + 1))
            return false;
        // Stops at the first item that ran past the data instead of filling the remaining items
        // from a failed reader.
        if (!r.ok())
            return false;
    }
    return true;
}

// Accepts a template only if the reader never failed and every byte was used; leftover bytes count
// as malformed too. On failure the output is reset, so callers never see a half-read template.
template <class T> bool Finish(const ByteReader& r, T& out) {
    if (r.ok() && r.remaining() == 0)
        return true;
    out = T{};
    return false;
}

} // namespace

bool ParseMenuTemplate(const ResourceData& res, MenuTemplate& out) {
    out = {};
    ByteReader r(res.data, res.size);
    // A depth or count rejection need not have failed the reader itself, so the failure is
    // recorded here for Finish to see.
    if (!ReadMenuItems(r, out.items, 0))
        r.fail();
    return Finish(r, out);
}

bool ParseDialogTemplate(const ResourceData& res, DialogTemplate& out) {
    out = {};
    ByteReader r(res.data, res.size);
    out.style = r.u32();
    out.exStyle = r.u32();
    out.x = r.i32();
    out.y = r.i32();
    out.cx = r.i32();
    out.cy = r.i32();
    out.helpId = r.u32();
    out.caption = r.str();
    out.fontName = r.str();
    out.pointSize = int(r.u32());
    uint32_t count = r.u32();
    // Eight 32-bit fields take 32 of the 40 bytes, which leaves four for each of the two strings.
    if (!CountFits(r, count, 40))
        r.fail();
    // A control cut off in the middle is still appended, but the reader has failed by then, so the
    // loop ends and Finish discards the whole dialog.
    for (uint32_t i = 0; r.ok() && i < count; ++i) {
        DialogControlTemplate c;
        c.className = r.str();
        c.text = r.str();
        c.id = r.i32();
        c.x = r.i32();
        c.y = r.i32();
        c.cx = r.i32();
        c.cy = r.i32();
        c.style = r.u32();
        c.exStyle = r.u32();
        c.helpId = r.u32();
        out.controls.push_back(std::move(c));
    }
    return Finish(r, out);
}

bool ParseAcceleratorTable(const ResourceData& res, std::vector<AcceleratorEntry>& out) {
    out.clear();
    ByteReader r(res.data, res.size);
    uint32_t count = r.u32();
    // An entry is exactly three 32-bit values: flags, key and command.
    if (!CountFits(r, count, 12))
        r.fail();
    for (uint32_t i = 0; r.ok() && i < count; ++i) {
        AcceleratorEntry a;
        uint32_t flags = r.u32();
        a.key = r.u32();
        a.command = r.u32();
        a.virtKey = flags & ResAccelVirtKey;
        a.shift = flags & ResAccelShift;
        a.control = flags & ResAccelControl;
        a.alt = flags & ResAccelAlt;
        out.push_back(a);
    }
    return Finish(r, out);
}

bool ParseToolBarTemplate(const ResourceData& res, ToolBarTemplate& out) {
    out = {};
    ByteReader r(res.data, res.size);
    out.buttonWidth = int(r.u32());
    out.buttonHeight = int(r.u32());
    uint32_t count = r.u32();
    if (!CountFits(r, count, 4))
        r.fail();
    for (uint32_t i = 0; r.ok() && i < count; ++i)
        out.commands.push_back(r.u32());
    return Finish(r, out);
}

// The output is cleared before the lookup because a failed FindResourceData skips the parser,
// which would otherwise do the clearing. The other Load functions follow the same pattern.
bool LoadMenuTemplate(HINSTANCE hInstance, unsigned id, MenuTemplate& out) {
    ResourceData res;
    out = {};
    return FindResourceData(hInstance, ResourceType::Menu, id, res) && ParseMenuTemplate(res, out);
}

bool LoadDialogTemplate(HINSTANCE hInstance, unsigned id, DialogTemplate& out) {
    ResourceData res;
    out = {};
    return FindResourceData(hInstance, ResourceType::Dialog, id, res) && ParseDialogTemplate(res, out);
}

bool LoadAcceleratorTable(HINSTANCE hInstance, unsigned id, std::vector<AcceleratorEntry>& out) {
    ResourceData res;
    out.clear();
    return FindResourceData(hInstance, ResourceType::Accelerator, id, res) && ParseAcceleratorTable(res, out);
}

bool LoadToolBarTemplate(HINSTANCE hInstance, unsigned id, ToolBarTemplate& out) {
    ResourceData res;
    out = {};
    return FindResourceData(hInstance, ResourceType::ToolBar, id, res) && ParseToolBarTemplate(res, out);
}
