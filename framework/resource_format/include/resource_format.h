// The binary layout of a resource library's data blob, shared by the resource compiler that writes it and
// the reader that parses it. Everything is little-endian; a "str" is a u32 byte length followed by that many
// UTF-8 bytes (no terminator). Offsets count from the first byte of the blob.
//
// A resource library exports two data symbols and nothing else:
//   const unsigned char QvrResources[];      the blob
//   const unsigned int  QvrResourcesSize;    its size in bytes
//
// Blob:
//   header     magic "QVRS", u16 version (1), u16 0, u32 total size (= QvrResourcesSize), u32 entry count
//   directory  entry count x { u32 type, u32 id, u32 offset, u32 size }, sorted by (type, id), no duplicates
//   payloads   each 4-byte aligned, inside the blob
//
// Payloads by type:
//   String      the text's UTF-8 bytes (never empty), followed by one 0 byte that the size does not count
//   Menu        menu := u32 count, item[count]
//               item := u32 flags (ResMenuFlag), u32 command id, str text, and when flags has ResMenuPopup: menu
//   Dialog      u32 style, u32 extended style, i32 x, i32 y, i32 cx, i32 cy (dialog units), u32 help id,
//               str caption, str font name, u32 font point size, u32 control count, control[count]
//               control := str class name, str text, i32 id, i32 x, i32 y, i32 cx, i32 cy, u32 style,
//                          u32 extended style, u32 help id
//   Accelerator u32 count, { u32 flags (ResAccelFlag), u32 key, u32 command id }[count]
//               key: a virtual-key code with ResAccelVirtKey, else a character code
//   ToolBar     u32 button width, u32 button height, u32 count, u32 command id[count] (0 = separator)
//   Bitmap      u32 image width (width of one image of a strip; 0 = one image), u32 flags (ResBitmapFlag),
//               u32 transparent colour 0x00RRGGBB, u32 picture width, u32 picture height, str PNG bytes
//   Cursor      u32 hotspot x, u32 hotspot y, u32 picture width, u32 picture height, str PNG bytes
//   Icon        u32 count, { u32 picture width, u32 picture height, str PNG bytes }[count]
#pragma once

#include <cstdint>

inline constexpr char kResBlobSymbol[] = "QvrResources";
inline constexpr char kResBlobSizeSymbol[] = "QvrResourcesSize";
inline constexpr char kResMagic[4] = {'Q', 'V', 'R', 'S'};
inline constexpr uint16_t kResFormatVersion = 1;
inline constexpr uint32_t kResHeaderSize = 16;
inline constexpr uint32_t kResEntrySize = 16;
// Deepest nesting of pop-up menus that a menu payload may have.
inline constexpr int kResMaxMenuDepth = 16;

// Resource types; the numbers follow the familiar resource-type numbering.
enum class ResourceType : uint32_t {
    Cursor = 1,
    Bitmap = 2,
    Icon = 3,
    Menu = 4,
    Dialog = 5,
    String = 6,
    Accelerator = 9,
    ToolBar = 241,
};

enum ResMenuFlag : uint32_t {
    ResMenuGrayed = 0x01,
    ResMenuChecked = 0x08,
    ResMenuPopup = 0x10,
    ResMenuSeparator = 0x800,
};

enum ResAccelFlag : uint32_t {
    ResAccelVirtKey = 0x01,
    ResAccelShift = 0x04,
    ResAccelControl = 0x08,
    ResAccelAlt = 0x10,
};

enum ResBitmapFlag : uint32_t {
    ResBitmapTransparentColor = 0x01,
};
