// The small pictures of Tolvane, drawn with QPainter on a 16 x 16 unit grid: the painter's transform decides
// the size in pixels (1 unit = 1 pixel for 16-pixel images).
#pragma once

class QPainter;

namespace glyphs {

// The four item kinds: licence, infobase, user, control file.
void Licence(QPainter& p);
void Infobase(QPainter& p);
void User(QPainter& p);
void ControlFile(QPainter& p);

// Toolbar pictures and their parts.
void Folder(QPainter& p);
void Key(QPainter& p);
void Gear(QPainter& p);
void NewStar(QPainter& p);   // a small yellow burst in the upper left corner
void Pencil(QPainter& p);    // lower right, over another picture
void PlusBadge(QPainter& p); // a green plus in the lower right corner
void Copy(QPainter& p);
void Paste(QPainter& p);
void Delete(QPainter& p);
void Undo(QPainter& p); // an arrow turning back to the left
void Redo(QPainter& p); // the same, mirrored
void HelpArrow(QPainter& p);

// Cursor parts, drawn on the same 16-unit grid but meant for a 32-pixel cursor.
void Arrow(QPainter& p);  // the pointer, tip at (0, 0)
void Stack(QPainter& p);  // several sheets: a drag of many entries
void NoDrop(QPainter& p); // a red circle with a bar

} // namespace glyphs
