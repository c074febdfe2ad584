# File > Report and its print preview, Tab round each. Read by screen_reader_check.sh, which defines step.
window "report: its fields and buttons, the preview"
step Down Up alt+"$file" "$report" Tab Tab Tab Tab Return sleep:2 Tab Tab Tab Tab Tab Tab Tab Tab Escape
