// Parsing of bitmaps, cursors and icons: PNG bytes with their sizes and the few facts the framework needs.
#include "byte_reader.h"
#include "resource_templates.h"

namespace {

// Reads the width, height and PNG bytes shared by the three picture formats. A failed read yields
// 0 and makes the later ones fail, so testing the last one covers the sizes too. The PNG pointer
// refers into the resource's own bytes; nothing is copied.
bool ReadPicture(ByteReader& r, ImageResource& img) {
    img.width = int(r.u32());
    img.height = int(r.u32());
    return r.bytes(img.png, img.pngSize) && img.pngSize > 0;
}

// Accepts a parse only if the payload was consumed exactly, so trailing bytes count as malformed.
// Otherwise it resets the output, which the caller has already partly filled.
bool Done(const ByteReader& r, bool ok, ImageResource& out) {
    if (ok && r.ok() && r.remaining() == 0)
        return true;
    out = {};
    return false;
}

} // namespace

bool ParseBitmapResource(const ResourceData& res, ImageResource& out) {
    out = {};
    ByteReader r(res.data, res.size);
    out.imageWidth = int(r.u32());
    uint32_t flags = r.u32();
    out.transparentColor = r.u32();
    out.hasTransparentColor = flags & ResBitmapTransparentColor;
    return Done(r, ReadPicture(r, out), out);
}

bool ParseCursorResource(const ResourceData& res, ImageResource& out) {
    out = {};
    ByteReader r(res.data, res.size);
    out.hotspotX = int(r.u32());
    out.hotspotY = int(r.u32());
    return Done(r, ReadPicture(r, out), out);
}

bool ParseIconResource(const ResourceData& res, std::vector<ImageResource>& out) {
    out.clear();
    ByteReader r(res.data, res.size);
    uint32_t count = r.u32();
    // A picture takes at least 12 bytes: width, height and PNG length, 4 each. With 30 bytes
    // remaining, a count above 2 is refused before the loop starts.
    bool ok = r.ok() && count > 0 && count <= r.remaining() / 12;
    for (uint32_t i = 0; ok && i < count; ++i) {
        ImageResource img;
        ok = ReadPicture(r, img);
        // A picture that failed to read is appended too; the clearing below removes it.
        out.push_back(img);
    }
    if (ok && r.ok() && r.remaining() == 0)
        return true;
    out.clear();
    return false;
}

bool LoadBitmapResource(HINSTANCE hInstance, unsigned id, ImageResource& out) {
    ResourceData res;
    // Cleared here as well, because the parser does not run when the resource is not found.
    out = {};
    return FindResourceData(hInstance, ResourceType::Bitmap, id, res) && ParseBitmapResource(res, out);
}

bool LoadCursorResource(HINSTANCE hInstance, unsigned id, ImageResource& out) {
    ResourceData res;
    out = {};
    return FindResourceData(hInstance, ResourceType::Cursor, id, res) && ParseCursorResource(res, out);
}

bool LoadIconResource(HINSTANCE hInstance, unsigned id, std::vector<ImageResource>& out) {
    ResourceData res;
    out.clear();
    return FindResourceData(hInstance, ResourceType::Icon, id, res) && ParseIconResource(res, out);
}
