# What is read as a window opens inside the main window: the licence editor (from the menu and by Enter on a
# licence row), the settings view and a further window of the file; the context menu; the print preview
# (its page field, and where the focus goes when it closes); the notice bar of a file with two windows.
# Read by screen_reader_check.sh, which defines step and the mnemonics.
if [ "$locale_id" = 1031 ]; then window_menu=f new_window=n; else window_menu=w new_window=n; fi
window "login at level 1"
step control+l Down Tab type:admin-demo Return
window "licence editor from the menu, one Tab, closed"
step Home Down alt+l "$edit_licence" sleep:2 Tab control+F4
window "licence editor by Enter on a licence row, closed"
step Home Down Return sleep:2 control+F4
window "settings view, closed"
step alt+"$file" "$settings" sleep:2 control+F4
window "context menu"
step Home Down shift+F10 Down Escape
window "print preview: the report's Preview, Tab to the page field, Esc (the focus back in the tree)"
step alt+"$file" "$report" Return sleep:3 Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Escape
window "print preview closed at once from its pages, Down in the tree"
step alt+"$file" "$report" Return sleep:3 Escape Down
window "a new window of the file"
step alt+"$window_menu" "$new_window" sleep:2 Down
window "notice bar with two windows: another program saves the file"
printf 'admin-demo\n' | "$build/bin/lcftool" attach "$work/sample/sample.lcf" --licence "Accounting 2026" \
  --user "Ola Nordmann" >/dev/null 2>&1 || echo "  (lcftool attach failed)"
step sleep:4 control+F4 sleep:2 Tab
