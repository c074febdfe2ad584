// Parsed resources: menus, dialog templates, accelerator tables, toolbars and pictures, as plain structures
// that the framework turns into windows. Each loader reads one resource of a module (normally
// AfxGetResourceHandle()) and returns false, with the output left empty, when the resource is absent or
// malformed. The Parse... functions do the same on the bytes of one resource (see resource_format.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resource_module.h"

// One entry of a menu: a command, a separator, or a pop-up with entries of its own.
struct MenuItemTemplate {
    unsigned id = 0;    // command id; 0 for separators and pop-ups
    std::string text;   // "&" marks the mnemonic ("&&" a literal "&"); "\t" precedes the accelerator text
    bool popup = false; // the entry opens `items`
    bool separator = false;
    bool grayed = false;                 // shown disabled from the start
    bool checked = false;                // shown with a check mark from the start
    std::vector<MenuItemTemplate> items; // entries of a pop-up, in order
};

// A menu bar (or, for context menus, a list of pop-ups chosen by position).
struct MenuTemplate {
    std::vector<MenuItemTemplate> items;
};

// One control of a dialog template. Positions are dialog units relative to the dialog's client area.
struct DialogControlTemplate {
    std::string className; // "Button", "Edit", "Static", "ComboBox", "ListBox", "SysTreeView32", "SysTabControl32"
    std::string text;      // initial window text
    int id = 0;            // control id; IDC_STATIC (-1) for controls nobody addresses
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;   // WS_... and the class's own style bits (resource_symbols.h)
    uint32_t exStyle = 0; // WS_EX_...
    uint32_t helpId = 0;
};

// A dialog template: the dialog or form and its controls in template order, which is also the order of the
// child windows (tab order, and the page order of paged forms).
struct DialogTemplate {
    uint32_t style = 0; // DS_... and WS_...
    uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    uint32_t helpId = 0;
    std::string caption;
    std::string fontName; // the font the dialog units are measured in
    int pointSize = 0;
    std::vector<DialogControlTemplate> controls;
};

// One accelerator: a key with modifiers that sends a command.
struct AcceleratorEntry {
    unsigned key = 0; // a virtual-key code (VK_... of resource_symbols.h; letters and digits as their
                      // upper-case ASCII codes) when virtKey is set, else a character code
    bool virtKey = false;
    bool shift = false;
    bool control = false;
    bool alt = false;
    unsigned command = 0;
};

// A toolbar: the size of its button images and its buttons in order. Its images are the bitmap with the same
// id, a strip with one image per button (separators have none).
struct ToolBarTemplate {
    int buttonWidth = 0;
    int buttonHeight = 0;
    std::vector<unsigned> commands; // command id per button; 0 = separator
};

// A picture: PNG bytes that live in the module, with the facts the framework needs to use them.
struct ImageResource {
    const unsigned char* png = nullptr;
    size_t pngSize = 0;
    int width = 0, height = 0;        // of the whole picture, in pixels
    int imageWidth = 0;               // bitmaps: width of one image of a strip; 0 = a single image
    bool hasTransparentColor = false; // bitmaps: pixels of transparentColor are to be treated as transparent
    uint32_t transparentColor = 0;    // 0x00RRGGBB
    int hotspotX = 0, hotspotY = 0;   // cursors
};

bool ParseMenuTemplate(const ResourceData& res, MenuTemplate& out);
bool ParseDialogTemplate(const ResourceData& res, DialogTemplate& out);
bool ParseAcceleratorTable(const ResourceData& res, std::vector<AcceleratorEntry>& out);
bool ParseToolBarTemplate(const ResourceData& res, ToolBarTemplate& out);
bool ParseBitmapResource(const ResourceData& res, ImageResource& out);
bool ParseCursorResource(const ResourceData& res, ImageResource& out);
bool ParseIconResource(const ResourceData& res, std::vector<ImageResource>& out);

bool LoadMenuTemplate(HINSTANCE hInstance, unsigned id, MenuTemplate& out);
bool LoadDialogTemplate(HINSTANCE hInstance, unsigned id, DialogTemplate& out);
bool LoadAcceleratorTable(HINSTANCE hInstance, unsigned id, std::vector<AcceleratorEntry>& out);
bool LoadToolBarTemplate(HINSTANCE hInstance, unsigned id, ToolBarTemplate& out);
bool LoadBitmapResource(HINSTANCE hInstance, unsigned id, ImageResource& out);
bool LoadCursorResource(HINSTANCE hInstance, unsigned id, ImageResource& out);
// An icon comes in one or more sizes, smallest first.
bool LoadIconResource(HINSTANCE hInstance, unsigned id, std::vector<ImageResource>& out);
