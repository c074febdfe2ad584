# The undo feature's question when a step would change a licence whose editor holds typing: a detach undone
# in the tree, typing in the licence's editor, then Edit > Redo there. Read by screen_reader_check.sh.
if [ "$locale_id" = 1031 ]; then undo=g redo=h; else undo=u redo=e; fi
window "login at level 1"
step control+l Down Tab type:admin-demo Return
window "a detach, then Edit > Undo in the tree"
step Home Down Right Down Delete Return sleep:1 alt+"$edit" "$undo"
window "typing in the licence editor, Edit > Redo: the question, a round of its buttons"
step Home Down Return sleep:1 type:x alt+"$edit" "$redo" Tab Tab Escape
