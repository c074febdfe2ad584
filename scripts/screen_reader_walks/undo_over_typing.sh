# The undo feature's question when a step would change a licence whose editor holds typing: a licence text
# saved in its editor and undone in the tree, typing in the editor again, then Edit > Redo there. Read by
# screen_reader_check.sh, which defines step and the mnemonics.
if [ "$locale_id" = 1031 ]; then undo=g redo=h save=s; else undo=u redo=e save=s; fi
window "login at level 1"
step control+l Down Tab type:admin-demo Return
window "a licence text saved in its editor (the focus goes back to the tree), Edit > Undo there"
step Home Down Return sleep:1 type:x alt+"$save" sleep:1 alt+"$edit" "$undo"
window "typing in the licence editor, Edit > Redo: the question, a round of its buttons"
step Home Down Return sleep:1 type:y alt+"$edit" "$redo" Tab Tab Escape
