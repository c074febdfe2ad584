#include "source_compiler.h"

#include <filesystem>
#include <set>

#include "byte_writer.h"
#include "compile_error.h"
#include "png_info.h"
#include "utf8_text.h"

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kControlClasses = {"Button",       "Edit",      "Static",        "ComboBox",
                                               "ListBox",      "ScrollBar", "SysTreeView32", "SysTabControl32",
                                               "SysListView32"};

constexpr uint32_t kWsChild = 0x40000000, kWsVisible = 0x10000000;

// Removes carriage returns too, as a directive taken from a file with CRLF line ends still carries
// one. A blank line gives an empty string.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

} // namespace

// ---- Files, directives and names ----

void SourceCompiler::compile(const std::string& sourcePath) {
    std::string src;
    if (!ReadFile(sourcePath, src))
        throw CompileError(sourcePath, 0, "cannot read the resource source");
    m_dependencies.push_back(sourcePath);
    TokenStream ts(Tokenize(src, sourcePath), sourcePath, m_symbols);
    while (!ts.atEnd()) {
        const Token& t = ts.peek();
        if (t.kind == TokenKind::Directive) {
            ts.next();
            directive(ts, t, false);
        } else if (ts.acceptWord("STRINGTABLE")) {
            stringTable(ts);
        } else if (ts.startsExpression()) {
            // The id token stands for the whole resource: add() records its line, which messages
            // about duplicates and missing toolbar images name.
            Token at = t;
            uint32_t id = resourceId(ts, "of a resource");
            const Token& kind = ts.peek();
            if (kind.kind != TokenKind::Identifier)
                ts.error("expected the resource type after the id (MENU, DIALOG, ACCELERATORS, TOOLBAR, BITMAP, "
                         "CURSOR or ICON), found " +
                         TokenStream::describe(kind));
            std::string type = ts.next().text;
            if (type == "MENU")
                menu(ts, id, at);
            else if (type == "DIALOG")
                dialog(ts, id, at);
            else if (type == "ACCELERATORS")
                accelerators(ts, id, at);
            else if (type == "TOOLBAR")
                toolbar(ts, id, at);
            else if (type == "BITMAP")
                bitmap(ts, id, at);
            else if (type == "CURSOR")
                cursor(ts, id, at);
            else if (type == "ICON")
                icon(ts, id, at);
            else
                ts.errorAt(kind, "unknown resource type " + type +
                                     " (known: MENU, DIALOG, ACCELERATORS, TOOLBAR, BITMAP, CURSOR, ICON)");
        } else {
            ts.error("expected STRINGTABLE or a resource id, found " + TokenStream::describe(t));
        }
    }
    // Runs after the last statement, so a TOOLBAR and its BITMAP may stand in either order.
    checkToolbarImages(sourcePath);
}

// Handles one directive of the source or of a header, with t.text holding what follows the #. The
// source is held to strict rules; in a header, a missing include, a #define that is no number and
// other directives are passed over. Conditions such as #ifdef are not evaluated there, so the
// #defines of both branches are read.
void SourceCompiler::directive(TokenStream& ts, const Token& t, bool inHeader) {
    std::string line = Trim(t.text);
    size_t sp = line.find_first_of(" \t");
    std::string word = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? std::string() : Trim(line.substr(sp));
    if (word == "include") {
        if (rest.size() < 2 || (rest.front() != '"' && rest.front() != '<'))
            ts.errorAt(t, "expected #include \"file\"");
        // Takes the name up to the closing mark, so a comment behind it is left out: "ids.h" // x
        // gives ids.h.
        std::string name = rest.substr(1, rest.find_first_of("\">", 1) - 1);
        std::string path = findFile(name, ts.fileName());
        if (path.empty()) {
            if (inHeader)
                return; // a system header of C++ code: it defines no resource numbers
            ts.errorAt(t, "cannot find the included file \"" + name + "\"");
        }
        loadHeader(path);
    } else if (word == "define") {
        // The name ends at a blank or an opening bracket. X (1) has the blank first and is a
        // value, while X(a) has the bracket directly after the name and is a macro.
        size_t nameEnd = rest.find_first_of(" \t(");
        std::string name = rest.substr(0, nameEnd);
        if (nameEnd != std::string::npos && rest[nameEnd] == '(')
            return; // a macro with parameters
        std::string value = nameEnd == std::string::npos ? std::string() : rest.substr(nameEnd);
        try {
            std::vector<Token> tokens = Tokenize(value, ts.fileName());
            // Tokenize() counts lines from 1 within the value alone, so the tokens get the line of
            // the #define for later messages.
            for (Token& v : tokens)
                v.line = t.line;
            TokenStream vs(std::move(tokens), ts.fileName(), m_symbols);
            // Include guards such as #define IDS_H end here; in a header the catch below drops
            // them.
            if (vs.atEnd())
                throw CompileError(ts.fileName(), t.line, "#define " + name + " has no value");
            long long v = vs.expression("in #define " + name);
            if (!vs.atEnd())
                vs.error("unexpected " + TokenStream::describe(vs.peek()) + " in #define " + name);
            define(name, v, ts.fileName(), t.line);
        } catch (const CompileError&) {
            if (!inHeader)
                throw;
            // A header may define things that are not numbers; they are no resource numbers either.
        }
    } else if (!inHeader && word != "pragma") {
        ts.errorAt(t, "unknown directive #" + word + " (only #include and #define are understood)");
    }
}

void SourceCompiler::loadHeader(const std::string& path) {
    for (const std::string& d : m_dependencies)
        if (d == path)
            return; // read once
    std::string src;
    if (!ReadFile(path, src))
        throw CompileError(path, 0, "cannot read the included file");
    // Recorded before its lines are read: if a.h and b.h include each other, the second request
    // for a.h finds it in the list and returns, which ends the recursion.
    m_dependencies.push_back(path);
    TokenStream ts(Tokenize(src, path, true), path, m_symbols);
    while (!ts.atEnd()) {
        const Token& t = ts.next();
        if (t.kind == TokenKind::Directive)
            directive(ts, t, true);
    }
}

void SourceCompiler::define(const std::string& name, long long value, const std::string& file, int line) {
    auto it = m_symbols.values.find(name);
    // The same value may be given again, so two headers can both define a name as 5; 5 and then 6
    // is an error.
    if (it != m_symbols.values.end() && it->second != value) {
        const Defined& d = m_symbolOrigin[name];
        throw CompileError(file, line,
                           name + " is defined again with another value (first at " + d.file + ":" +
                               std::to_string(d.line) + ")");
    }
    m_symbols.values[name] = value;
    m_symbolOrigin[name] = {line, file};
}

// Gives an empty string when no directory holds a regular file of that name. If fromFile has no
// directory part, its parent path is empty, which leaves the name relative to the current
// directory.
std::string SourceCompiler::findFile(const std::string& name, const std::string& fromFile) const {
    std::vector<fs::path> dirs{fs::path(fromFile).parent_path()};
    for (const std::string& d : m_searchDirs)
        dirs.emplace_back(d);
    for (const fs::path& d : dirs) {
        fs::path p = d / name;
        // With an error code, a path that cannot be examined counts as not found and does not
        // throw.
        std::error_code ec;
        if (fs::is_regular_file(p, ec))
            return p.lexically_normal().string();
    }
    return {};
}

// Reads the PNG file named by the next token, returns its bytes unchanged for the payload and sets
// width and height, each between 1 and 4096. The callers rely on that range when they divide by a
// width or test a hotspot.
std::string SourceCompiler::readPicture(TokenStream& ts, const Token& at, int& width, int& height) {
    if (ts.peek().kind != TokenKind::String)
        ts.error("expected the quoted name of a PNG file");
    const Token& nameToken = ts.next();
    std::string path = findFile(nameToken.text, ts.fileName());
    if (path.empty())
        ts.errorAt(nameToken, "cannot find the picture \"" + nameToken.text + "\"");
    std::string bytes;
    if (!ReadFile(path, bytes))
        ts.errorAt(nameToken, "cannot read the picture \"" + path + "\"");
    if (!ReadPngSize(bytes, width, height))
        ts.errorAt(at, "\"" + path + "\" is not a PNG picture");
    m_dependencies.push_back(path);
    return bytes;
}

// ---- Shared pieces of statements ----

uint32_t SourceCompiler::resourceId(TokenStream& ts, const std::string& what) {
    // Copied before expression() moves on, so a range error points at the start of the id. The
    // other checked values below follow the same pattern.
    Token at = ts.peek();
    long long v = ts.expression("as the id " + what);
    if (v < 1 || v > 65535)
        ts.errorAt(at, "the id " + what + " must be between 1 and 65535, not " + std::to_string(v));
    return uint32_t(v);
}

uint32_t SourceCompiler::commandId(TokenStream& ts, const std::string& context) {
    Token at = ts.peek();
    long long v = ts.expression(context);
    // Refusing 0 keeps it free for toolbar(), which writes 0 for a separator.
    if (v < 1 || v > 65535)
        ts.errorAt(at, "a command id " + context + " must be between 1 and 65535, not " + std::to_string(v));
    return uint32_t(v);
}

// Style bits joined by "|"; "NOT name" clears bits, also of the defaults.
uint32_t SourceCompiler::styleExpression(TokenStream& ts, uint32_t defaults, const std::string& context) {
    // NOT covers just the operand after it. The two masks are gathered apart and clear is applied
    // last, so 1 | NOT 1 and NOT 1 | 1 both end without that bit. With defaults 0x50000000, set 1
    // and clear 0x10000000, the result is 0x40000001.
    uint32_t set = 0, clear = 0;
    do {
        bool isNot = ts.acceptWord("NOT");
        Token at = ts.peek();
        long long v = ts.operand(context);
        if (v < 0 || v > 0xFFFFFFFFLL)
            ts.errorAt(at, "style bits " + context + " must fit in 32 bits");
        (isNot ? clear : set) |= uint32_t(v);
    } while (ts.acceptPunct('|'));
    return (defaults | set) & ~clear;
}

int SourceCompiler::dialogUnits(TokenStream& ts, const std::string& context) {
    Token at = ts.peek();
    long long v = ts.expression(context);
    if (v < -32768 || v > 32767)
        ts.errorAt(at, "dialog units " + context + " must lie between -32768 and 32767");
    return int(v);
}

std::string SourceCompiler::text(TokenStream& ts, const std::string& context, bool allowEmpty) {
    Token at = ts.peek();
    std::string s = ts.expectString(context);
    if (!Utf8IsValid(s))
        ts.errorAt(at, "the text " + context + " is not valid UTF-8");
    if (!allowEmpty && s.empty())
        ts.errorAt(at, "the text " + context + " is empty");
    return s;
}

void SourceCompiler::begin(TokenStream& ts, const std::string& context) {
    if (!ts.acceptWord("BEGIN") && !ts.acceptPunct('{'))
        ts.error("expected BEGIN " + context + ", found " + TokenStream::describe(ts.peek()));
}

// Takes the closing word and returns true, or returns false and leaves the token to the caller.
// The loops on !end(ts) rely on the throw at the end of the file to stop when END is missing.
bool SourceCompiler::end(TokenStream& ts) {
    if (ts.atEnd())
        ts.error("the file ends before the END of a block");
    return ts.acceptWord("END") || ts.acceptPunct('}');
}

// Stores a finished payload under its type and id together, so TOOLBAR 100 and BITMAP 100 can both
// exist, as checkToolbarImages() requires, while a second BITMAP 100 is an error that names the
// line of the first.
void SourceCompiler::add(TokenStream& ts, const Token& at, ResourceType type, uint32_t id,
                         std::vector<unsigned char> payload) {
    auto key = std::make_pair(uint32_t(type), id);
    auto it = m_resourceLine.find(key);
    if (it != m_resourceLine.end())
        ts.errorAt(at, "resource " + std::to_string(id) + " of this type is already defined at line " +
                           std::to_string(it->second));
    m_resourceLine[key] = at.line;
    m_resources[key] = CompiledResource{type, id, std::move(payload)};
}

std::vector<CompiledResource> SourceCompiler::resources() const {
    std::vector<CompiledResource> out;
    for (const auto& [key, r] : m_resources)
        out.push_back(r);
    return out;
}

// ---- Statements ----

void SourceCompiler::stringTable(TokenStream& ts) {
    begin(ts, "after STRINGTABLE");
    while (!end(ts)) {
        Token at = ts.peek();
        uint32_t id = resourceId(ts, "of a string");
        ts.acceptPunct(',');
        std::string s = text(ts, "of string " + std::to_string(id), false);
        // Each string is a resource of its own. Its payload is the text and a closing zero with no
        // length before it, unlike texts written by ByteWriter::str(): "OK" gives three bytes.
        std::vector<unsigned char> payload(s.begin(), s.end());
        payload.push_back(0);
        add(ts, at, ResourceType::String, id, std::move(payload));
    }
}

void SourceCompiler::menu(TokenStream& ts, uint32_t id, const Token& at) {
    std::vector<unsigned char> payload;
    menuItems(ts, payload, 0, "menu " + std::to_string(id));
    add(ts, at, ResourceType::Menu, id, std::move(payload));
}

// Writes one menu level as a count followed by its entries, and calls itself for each POPUP. An
// entry is flags, command id and label; MENUITEM "A", 7 takes 4 + 4 + 4 + 1 = 13 bytes. The count
// is known only after END, so the entries are collected apart and copied behind it.
void SourceCompiler::menuItems(TokenStream& ts, std::vector<unsigned char>& out, int depth, const std::string& owner) {
    // The menu itself is depth 0, so as many pop-up levels as the limit says are accepted. Testing
    // before the block is read bounds the recursion.
    if (depth > kResMaxMenuDepth)
        ts.error("pop-up menus are nested deeper than " + std::to_string(kResMaxMenuDepth));
    begin(ts, "of " + owner);
    ByteWriter items;
    uint32_t count = 0;
    while (!end(ts)) {
        Token at = ts.peek();
        uint32_t flags = 0, cmd = 0;
        std::string label;
        if (ts.acceptWord("MENUITEM")) {
            if (ts.acceptWord("SEPARATOR")) {
                flags = ResMenuSeparator;
            } else {
                label = text(ts, "of a menu item", false);
                ts.expectPunct(',', "after the menu item text");
                cmd = commandId(ts, "of menu item \"" + label + "\"");
            }
        } else if (ts.acceptWord("POPUP")) {
            flags = ResMenuPopup;
            label = text(ts, "of a pop-up menu", false);
        } else {
            ts.error("expected MENUITEM, POPUP or END in " + owner + ", found " + TokenStream::describe(at));
        }
        // A separator takes no options, so the loop is skipped for it and a comma after SEPARATOR
        // is refused as an unexpected token.
        while (!(flags & ResMenuSeparator) && ts.acceptPunct(',')) {
            if (ts.acceptWord("GRAYED"))
                flags |= ResMenuGrayed;
            else if (ts.acceptWord("CHECKED"))
                flags |= ResMenuChecked;
            else
                ts.error("unknown menu item option " + TokenStream::describe(ts.peek()) + " (known: GRAYED, CHECKED)");
        }
        items.u32(flags);
        items.u32(cmd);
        items.str(label);
        if (flags & ResMenuPopup) {
            std::vector<unsigned char> sub;
            menuItems(ts, sub, depth + 1, "pop-up \"" + label + "\"");
            // A level without entries consists of its 4-byte count alone.
            if (sub.size() == 4)
                ts.errorAt(at, "pop-up \"" + label + "\" has no entries");
            // The pop-up's level follows its own entry directly, and the pop-up counts as one
            // entry here, however many it holds.
            items.bytes().insert(items.bytes().end(), sub.begin(), sub.end());
        }
        ++count;
    }
    ByteWriter head;
    head.u32(count);
    out.insert(out.end(), head.bytes().begin(), head.bytes().end());
    out.insert(out.end(), items.bytes().begin(), items.bytes().end());
}

// Position and size are required and come first. The options after them may come in any order, and
// when one is repeated the last value stays; those left out remain 0 or empty.
void SourceCompiler::dialog(TokenStream& ts, uint32_t id, const Token& at) {
    std::string owner = "of dialog " + std::to_string(id);
    int x = dialogUnits(ts, "x " + owner);
    ts.expectPunct(',', "after the dialog's x");
    int y = dialogUnits(ts, "y " + owner);
    ts.expectPunct(',', "after the dialog's y");
    int cx = dialogUnits(ts, "width " + owner);
    ts.expectPunct(',', "after the dialog's width");
    int cy = dialogUnits(ts, "height " + owner);
    uint32_t style = 0, exStyle = 0, helpId = 0, pointSize = 0;
    std::string caption, font;
    for (;;) {
        if (ts.acceptWord("STYLE"))
            style = styleExpression(ts, 0, "in STYLE");
        else if (ts.acceptWord("EXSTYLE"))
            exStyle = styleExpression(ts, 0, "in EXSTYLE");
        else if (ts.acceptWord("CAPTION"))
            caption = text(ts, "of CAPTION", true);
        else if (ts.acceptWord("HELPID"))
            helpId = uint32_t(ts.expression("in HELPID"));
        else if (ts.acceptWord("FONT")) {
            Token sizeAt = ts.peek();
            long long size = ts.expression("as the FONT's point size");
            if (size < 1 || size > 72)
                ts.errorAt(sizeAt, "the FONT's point size must be between 1 and 72");
            pointSize = uint32_t(size);
            ts.expectPunct(',', "after the FONT's point size");
            font = text(ts, "of the FONT's name", false);
        } else
            break;
    }
    begin(ts, owner + " (after its options STYLE, EXSTYLE, CAPTION, FONT, HELPID)");
    ByteWriter controls;
    uint32_t count = 0;
    std::map<long long, int> idLines;
    while (!end(ts)) {
        ts.expectWord("CONTROL", "or END in the controls " + owner);
        std::string label = text(ts, "of a CONTROL", true);
        ts.expectPunct(',', "after the CONTROL text");
        Token idAt = ts.peek();
        long long ctlId = ts.expression("as the control id");
        if (ctlId < -1 || ctlId > 65535)
            ts.errorAt(idAt, "a control id must be -1 (IDC_STATIC) or between 0 and 65535");
        // -1 may be shared by several controls; other ids must be unique within the dialog.
        if (ctlId != -1 && idLines.count(ctlId))
            ts.errorAt(idAt, "control id " + std::to_string(ctlId) + " is used twice " + owner + " (first at line " +
                                 std::to_string(idLines[ctlId]) + ")");
        idLines[ctlId] = idAt.line;
        ts.expectPunct(',', "after the control id");
        Token classAt = ts.peek();
        std::string cls = text(ts, "of the control class", false);
        // The name must match the list exactly, upper and lower case included: "edit" is refused.
        if (!kControlClasses.count(cls)) {
            std::string known;
            for (const std::string& k : kControlClasses)
                known += (known.empty() ? "" : ", ") + k;
            ts.errorAt(classAt, "unknown control class \"" + cls + "\" (known: " + known + ")");
        }
        ts.expectPunct(',', "after the control class");
        uint32_t ctlStyle = styleExpression(ts, kWsChild | kWsVisible, "of the control style");
        ts.expectPunct(',', "after the control style");
        int pos[4];
        const char* names[4] = {"x", "y", "width", "height"};
        // No comma is taken after the height, because one there introduces the optional extended
        // style; a help id can follow only that style.
        for (int i = 0; i < 4; ++i) {
            pos[i] = dialogUnits(ts, std::string(names[i]) + " of a control");
            if (i < 3)
                ts.expectPunct(',', std::string("after the control's ") + names[i]);
        }
        uint32_t ctlEx = 0, ctlHelp = 0;
        if (ts.acceptPunct(',')) {
            ctlEx = styleExpression(ts, 0, "of the control's extended style");
            if (ts.acceptPunct(','))
                ctlHelp = uint32_t(ts.expression("as the control's help id"));
        }
        // The order of these writes is the record layout, so a reader of the payload depends on
        // it. A CONTROL of class "Edit" with an empty text takes 8 + 4 + 4 + 16 + 12 = 44 bytes.
        controls.str(cls);
        controls.str(label);
        controls.i32(int32_t(ctlId));
        for (int p : pos)
            controls.i32(p);
        controls.u32(ctlStyle);
        controls.u32(ctlEx);
        controls.u32(ctlHelp);
        ++count;
    }
    // The head is built last because it ends with the number of controls, which is known only
    // after END.
    ByteWriter w;
    w.u32(style);
    w.u32(exStyle);
    w.i32(x);
    w.i32(y);
    w.i32(cx);
    w.i32(cy);
    w.u32(helpId);
    w.str(caption);
    w.str(font);
    w.u32(pointSize);
    w.u32(count);
    w.bytes().insert(w.bytes().end(), controls.bytes().begin(), controls.bytes().end());
    add(ts, at, ResourceType::Dialog, id, std::move(w.bytes()));
}

// Writes the number of entries, then flags, key and command id for each, 12 bytes apiece. A quoted
// key gives its character code; other keys are read as an expression.
void SourceCompiler::accelerators(TokenStream& ts, uint32_t id, const Token& at) {
    begin(ts, "of accelerator table " + std::to_string(id));
    ByteWriter entries;
    uint32_t count = 0;
    std::map<std::pair<uint32_t, uint32_t>, int> seen;
    while (!end(ts)) {
        Token keyAt = ts.peek();
        uint32_t key = 0;
        bool fromText = keyAt.kind == TokenKind::String;
        if (fromText) {
            std::string k = ts.next().text;
            // The size counts bytes, so a character outside ASCII is refused too: in UTF-8 it has
            // at least two.
            if (k.size() != 1)
                ts.errorAt(keyAt, "an accelerator key in quotes must be one character");
            key = static_cast<unsigned char>(k[0]);
        } else {
            key = uint32_t(ts.expression("as the accelerator key"));
        }
        ts.expectPunct(',', "after the accelerator key");
        uint32_t cmd = commandId(ts, "of an accelerator");
        uint32_t flags = 0;
        while (ts.acceptPunct(',')) {
            if (ts.acceptWord("VIRTKEY"))
                flags |= ResAccelVirtKey;
            else if (ts.acceptWord("SHIFT"))
                flags |= ResAccelShift;
            else if (ts.acceptWord("CONTROL"))
                flags |= ResAccelControl;
            else if (ts.acceptWord("ALT"))
                flags |= ResAccelAlt;
            else if (ts.acceptWord("ASCII")) {
            } else
                ts.error("unknown accelerator option " + TokenStream::describe(ts.peek()) +
                         " (known: VIRTKEY, ASCII, SHIFT, CONTROL, ALT)");
        }
        // ASCII sets no flag: a key without VIRTKEY counts as a character, and the tests below
        // then allow neither modifiers nor a key that was not quoted.
        bool virt = flags & ResAccelVirtKey;
        if (!virt && (flags & (ResAccelShift | ResAccelControl | ResAccelAlt)))
            ts.errorAt(keyAt, "SHIFT, CONTROL and ALT need VIRTKEY");
        if (!virt && !fromText)
            ts.errorAt(keyAt, "a key given by number or name needs VIRTKEY");
        // The virtual-key codes of A to Z and 0 to 9 equal their ASCII codes. The code of "a",
        // 0x61, is the virtual key of numeric keypad 1, so lower case would mean another key.
        if (virt && fromText && !((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')))
            ts.errorAt(keyAt, "a VIRTKEY key in quotes must be an upper-case letter or a digit");
        // The flags belong to the key: "S" with VIRTKEY and "S" with VIRTKEY and CONTROL are two
        // entries, while the same pair twice is an error even when the commands differ.
        auto combo = std::make_pair(key, flags);
        if (seen.count(combo))
            ts.errorAt(keyAt, "this key is given twice in accelerator table " + std::to_string(id) +
                                  " (first at line " + std::to_string(seen[combo]) + ")");
        seen[combo] = keyAt.line;
        entries.u32(flags);
        entries.u32(key);
        entries.u32(cmd);
        ++count;
    }
    ByteWriter w;
    w.u32(count);
    w.bytes().insert(w.bytes().end(), entries.bytes().begin(), entries.bytes().end());
    add(ts, at, ResourceType::Accelerator, id, std::move(w.bytes()));
}

// Writes the button size, the number of entries and one command id per entry, with 0 for a
// separator. For BUTTON 10, SEPARATOR, BUTTON 11 the ids are 10, 0, 11; count is 3 but images is
// 2, as a separator has no picture.
void SourceCompiler::toolbar(TokenStream& ts, uint32_t id, const Token& at) {
    Token wAt = ts.peek();
    long long bw = ts.expression("as the toolbar's button width");
    ts.expectPunct(',', "after the toolbar's button width");
    long long bh = ts.expression("as the toolbar's button height");
    if (bw < 1 || bw > 256 || bh < 1 || bh > 256)
        ts.errorAt(wAt, "toolbar buttons must be 1 to 256 pixels wide and high");
    begin(ts, "of toolbar " + std::to_string(id));
    ByteWriter buttons;
    uint32_t count = 0;
    int images = 0;
    while (!end(ts)) {
        if (ts.acceptWord("SEPARATOR")) {
            buttons.u32(0);
        } else {
            ts.expectWord("BUTTON", "or SEPARATOR in toolbar " + std::to_string(id));
            buttons.u32(commandId(ts, "of a toolbar button"));
            ++images;
        }
        ++count;
    }
    ByteWriter w;
    w.u32(uint32_t(bw));
    w.u32(uint32_t(bh));
    w.u32(count);
    w.bytes().insert(w.bytes().end(), buttons.bytes().begin(), buttons.bytes().end());
    add(ts, at, ResourceType::ToolBar, id, std::move(w.bytes()));
    // Reached only when add() has accepted the id, so a duplicate cannot replace the facts of the
    // first toolbar.
    m_toolbars[id] = {int(bw), images};
}

void SourceCompiler::bitmap(TokenStream& ts, uint32_t id, const Token& at) {
    int width = 0, height = 0;
    std::string png = readPicture(ts, at, width, height);
    uint32_t imageWidth = 0, flags = 0, transparent = 0;
    for (;;) {
        Token opt = ts.peek();
        if (ts.acceptWord("IMAGEWIDTH")) {
            long long w = ts.expression("as IMAGEWIDTH");
            // w < 1 is tested before the remainder, which keeps it from dividing by zero. In a
            // picture 64 wide, 16 passes and 20 does not.
            if (w < 1 || w > width || width % w != 0)
                ts.errorAt(opt, "IMAGEWIDTH " + std::to_string(w) + " does not divide the picture's width " +
                                    std::to_string(width));
            imageWidth = uint32_t(w);
        } else if (ts.acceptWord("TRANSPARENT")) {
            long long c = ts.expression("as the TRANSPARENT colour");
            if (c < 0 || c > 0xFFFFFF)
                ts.errorAt(opt, "the TRANSPARENT colour must be 0xRRGGBB");
            transparent = uint32_t(c);
            // The flag is needed beside the colour, since 0 is itself a valid colour, black.
            flags |= ResBitmapTransparentColor;
        } else {
            break;
        }
    }
    ByteWriter w;
    w.u32(imageWidth);
    w.u32(flags);
    w.u32(transparent);
    w.u32(uint32_t(width));
    w.u32(uint32_t(height));
    w.str(png);
    add(ts, at, ResourceType::Bitmap, id, std::move(w.bytes()));
    // An image width of 0 means that IMAGEWIDTH was not given; checkToolbarImages() then takes the
    // whole picture as one image.
    m_bitmaps[id] = {int(imageWidth), width, at.line};
}

void SourceCompiler::cursor(TokenStream& ts, uint32_t id, const Token& at) {
    int width = 0, height = 0;
    std::string png = readPicture(ts, at, width, height);
    long long hx = 0, hy = 0;
    if (ts.acceptWord("HOTSPOT")) {
        Token hAt = ts.peek();
        hx = ts.expression("as the hotspot's x");
        ts.expectPunct(',', "after the hotspot's x");
        hy = ts.expression("as the hotspot's y");
        // The hotspot is a pixel of the picture, counted from 0: at width 32, x may be 0 to 31.
        // Without HOTSPOT it is 0, 0.
        if (hx < 0 || hy < 0 || hx >= width || hy >= height)
            ts.errorAt(hAt, "the HOTSPOT lies outside the picture");
    }
    ByteWriter w;
    w.u32(uint32_t(hx));
    w.u32(uint32_t(hy));
    w.u32(uint32_t(width));
    w.u32(uint32_t(height));
    w.str(png);
    add(ts, at, ResourceType::Cursor, id, std::move(w.bytes()));
}

void SourceCompiler::icon(TokenStream& ts, uint32_t id, const Token& at) {
    // The map sorts the pictures by width, so files of 32 and 16 pixels are written as 16, 32. The
    // width alone is the key: 32 x 32 and 32 x 16 cannot share an icon.
    std::map<int, std::pair<int, std::string>> bySize; // width -> (height, png)
    do {
        Token fileAt = ts.peek();
        int width = 0, height = 0;
        std::string png = readPicture(ts, at, width, height);
        if (bySize.count(width))
            ts.errorAt(fileAt, "icon " + std::to_string(id) + " has two pictures of width " + std::to_string(width));
        bySize[width] = {height, png};
    } while (ts.acceptPunct(','));
    ByteWriter w;
    w.u32(uint32_t(bySize.size()));
    for (const auto& [width, hp] : bySize) {
        w.u32(uint32_t(width));
        w.u32(uint32_t(hp.first));
        w.str(hp.second);
    }
    add(ts, at, ResourceType::Icon, id, std::move(w.bytes()));
}

// For each toolbar, the bitmap with the same id must be a strip with one image per button,
// separators not counted. Three buttons 16 wide need IMAGEWIDTH 16 and a picture 48 wide, as 48 /
// 16 is 3.
void SourceCompiler::checkToolbarImages(const std::string& file) {
    for (const auto& [id, facts] : m_toolbars) {
        int line = m_resourceLine[{uint32_t(ResourceType::ToolBar), id}];
        auto b = m_bitmaps.find(id);
        if (b == m_bitmaps.end())
            throw CompileError(file, line,
                               "toolbar " + std::to_string(id) + " has no BITMAP " + std::to_string(id) +
                                   " with its button images");
        // cell is at least 1, because ReadPngSize() refuses a width of 0, so the divisions below
        // have no zero divisor.
        int cell = b->second.imageWidth ? b->second.imageWidth : b->second.width;
        if (cell != facts.first || b->second.width / cell != facts.second)
            throw CompileError(file, b->second.line,
                               "bitmap " + std::to_string(id) + " must hold " + std::to_string(facts.second) +
                                   " images of width " + std::to_string(facts.first) + " for the buttons of toolbar " +
                                   std::to_string(id) + ", but holds " + std::to_string(b->second.width / cell) +
                                   " of width " + std::to_string(cell));
    }
}
