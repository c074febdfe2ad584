# The program's message boxes as they come in normal use, each with its text and a round of its buttons, and
# the find and report dialogs. Read by screen_reader_check.sh, which defines step and the mnemonics.
window "login at level 1"
step control+l Down Tab type:admin-demo Return
window "a refused paste: a licence pasted on a licence"
step Home Down control+c Down control+v Tab Escape
window "the delete question: a user under a licence, answered Yes; the change undone"
step Home Down Right Down Delete Tab Tab Return sleep:1 control+z Home Down
window "the undo feature over typing: the licence editor holds typing, Ctrl+Y redoes the change"
step Home Down Return sleep:1 type:x control+y Tab Escape
window "close with unsaved licence text"
step control+F4 Tab Tab Escape control+F4 alt+"$no"
window "the undo feature's discard question: File > Discard Changes"
step Home Down Right Down Delete Return alt+"$file" "$discard" Tab Escape
window "find: its fields and buttons, an empty search refused"
step control+f Tab Tab Tab Tab Return Escape Escape
window "report: its fields and buttons, the preview"
step alt+"$file" "$report" Tab Tab Tab Tab Return sleep:2 Tab Tab Tab Tab Tab Tab Escape
window "an error on a bad file: File > Open of an infobase file"
step control+o sleep:2 type:"$work/sample/personnel.nfo" Return sleep:2 Tab Escape
