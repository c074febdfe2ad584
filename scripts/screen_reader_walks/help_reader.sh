# The help reader: F1 on the tree, the topic read by lines and words, Tab to its links, one followed and Back,
# the contents and the search pane, then Help > Help Topics. Read by screen_reader_check.sh, which defines step.
if [ "$locale_id" = 1031 ]; then help=h topics=h word=Lizenz; else help=h topics=h word=licence; fi
window "help reader from F1 on the tree: lines, words, links, a link followed, back"
step Down F1 sleep:3 Down Down control+Right control+Right control+Left Up Tab Tab Return alt+Left
window "help reader: the contents, a topic opened from it, the search pane"
step control+Home Tab shift+Tab Down Return shift+Tab Right Tab type:"$word" Tab Down Return
window "help reader closed, then opened from Help > Help Topics"
step alt+F4 alt+"$help" "$topics" sleep:2 Down Tab alt+F4
