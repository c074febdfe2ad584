# The combo boxes with their values, the login dialog refusing a wrong password, and the Set Password dialog
# with its refusals. Read by screen_reader_check.sh, which defines step and the mnemonics.
window "login: a wrong password refused, the box and the focus after it"
step control+l Down Up Tab type:wrong Return sleep:1 Tab Return sleep:1 Escape
window "login at level 1: the level changed with the arrows"
step control+l Down Up Down Tab type:admin-demo Return
window "settings view: the access level and its arrows"
step alt+"$file" "$settings" sleep:1 Down Up Tab shift+Tab
window "set password: passwords that do not match, then Cancel; an empty one, then Escape"
step Tab Return sleep:1 type:admin-demo Tab type:one Tab type:two Return sleep:1 Return sleep:1 Tab Tab Tab Return
step space sleep:1 type:admin-demo Return sleep:1 Return sleep:1 Escape control+F4
window "find: the kind, its arrows and its open list"
step control+f Tab Down Up alt+Down Down Return Tab Escape
window "report: the order and its arrows"
step alt+"$file" "$report" Down Up Tab Escape
