// The numbers of every resource of the locale resource libraries: the contract between the program and
// QvrENU4.dll / QvrDEU4.dll. The program refers to menus, dialog templates, strings, the toolbar, cursors,
// bitmaps and icons only through these numbers. The resource compiler reads this file too, so every value is
// a plain number. The framework's own numbers are guarded, so that a framework header that defines the same
// number first is not contradicted.
#pragma once

// ---- Main frame and document templates (menu, icon, accelerators; strings 101/129/131) ----
#define IDR_MAINTOOLBAR 100  // toolbar, and the bitmap strip of its buttons
#define IDR_MAINFRAME 101    // main-frame menu, icon, accelerators; string: the program's title
#define IDR_LCFTYPE 129      // tree-view template: menu, icon, accelerators, document string
#define IDR_LCFFORMTYPE 131  // settings-view and licence-editor templates: menu, icon, accelerators, document string
#define IDR_TREE_CONTEXT 142 // context menus of the tree: pop-ups 0 to 3 by item kind

// ---- Dialog templates ----
#define IDD_ABOUTBOX 102
#define IDD_LCFVIEW 103     // tree view form
#define IDD_GLOBALVIEW 132  // control-file settings form
#define IDD_SETPASSWORD 133 // password change dialog
#define IDD_LOGIN 135       // login dialog
#define IDD_GETUSERNAME 137 // one-line prompt for a user name
#define IDD_LICENSEVIEW 149 // licence editor form
#define IDD_GETPASSWORD 163 // one-line prompt for an infobase password
#define IDD_FIND 390        // Edit > Find in the tree view
#define IDD_REPORT 391      // File > Report: the order of the report

// ---- Cursors of the tree's drag ----
#define IDC_DRAG_MULTI_COPY 105
#define IDC_DRAG_NODROP 106
#define IDC_DRAG_LICENSE_COPY 107
#define IDC_DRAG_NFO_COPY 108
#define IDC_DRAG_USER_COPY 109
#define IDC_DRAG_USER_MOVE 110
#define IDC_DRAG_NFO_MOVE 111
#define IDC_DRAG_LICENSE_MOVE 112
#define IDC_DRAG_MULTI_MOVE 113
// The drag cursors drawn twice as large, for a scaled screen: cursor 105 + n has its large drawing at 2250 + n.
#define IDC_DRAG_MULTI_COPY_LARGE 2250
#define IDC_DRAG_MULTI_MOVE_LARGE 2258

// ---- Bitmaps ----
#define IDB_ITEMKINDS 130 // 16-pixel images by item kind: licence, infobase, user, control file; green is transparent
// The same pictures drawn twice as large, for screens scaled by two.
#define IDB_MAINTOOLBAR_LARGE 1700 // 32-pixel images of the buttons of toolbar 100
#define IDB_ITEMKINDS_LARGE 1701   // 32-pixel images of bitmap 130; green is transparent

// ---- Controls ----
#define IDC_TREE 1000
#define IDC_VIEWBY 1001
#define IDC_PASSWORD_SET 1003
#define IDC_NEW_PASSWORD 1004
#define IDC_CONFIRM_PASSWORD 1005
#define IDC_PASSWORD 1006
#define IDC_LEVEL 1008
#define IDC_LICENSE_NAME 1012
#define IDC_LICENSE_TEXT1 1013
#define IDC_LICENSE_TEXT2 1014
#define IDC_LICENSE_TEXT3 1015
#define IDC_LICENSE_SAVE 1027
#define IDC_LICENSE_TEXT4 1033
#define IDC_PROMPT 1043
#define IDC_VALUE 1044
#define IDC_LICENSE_TABS 1045
#define IDC_LICENSE_PAGE0 1046
#define IDC_ABOUT_TITLE 1112
#define IDC_USERLINE 1113
#define IDC_ABOUT_VERSION 1116
#define IDC_ABOUT_COPYRIGHT 1117
#define IDC_FIND_TEXT 1390    // find dialog: the text to look for
#define IDC_FIND_KIND 1391    // find dialog: any kind, or one kind
#define IDC_REPORT_ORDER 1392 // report dialog: by licence, by infobase or by user

// ---- The program's commands ----
#define ID_FILE_LOGIN 32772
#define ID_LICENSE_NEW 32779
#define ID_LICENSE_EDIT 32781
#define ID_GLOBAL_EDIT 32782
#define ID_EDIT_DELETE 32783
#define ID_LICENSE_ADDNFO 32784
#define ID_LICENSE_ADDUSER 32785
#define ID_FILE_CLOSEVIEW 32790
#define ID_EDIT_CONTEXTMENU 32791   // the context-menu key and Shift+F10: menu of the caret item at its label
#define ID_EDIT_FIND 33390          // Ctrl+F: ask what to find in the tree view, then find it
#define ID_EDIT_FIND_NEXT 33391     // F3: the next match of the last find
#define ID_EDIT_FIND_PREVIOUS 33392 // Shift+F3: the previous match
#define ID_FILE_REPORT 33394        // the assignments of the file in a print preview
#define ID_EDIT_RELOAD 33393        // F5: rebuild every view of the document from the file

// ---- The framework's standard commands ----
#ifndef ID_FILE_NEW
#define ID_FILE_NEW 57600
#endif
#ifndef ID_FILE_OPEN
#define ID_FILE_OPEN 57601
#endif
#ifndef ID_FILE_MRU_FILE1
#define ID_FILE_MRU_FILE1 57616
#endif
#ifndef ID_FILE_MRU_FILE2
#define ID_FILE_MRU_FILE2 57617
#endif
#ifndef ID_FILE_MRU_FILE3
#define ID_FILE_MRU_FILE3 57618
#endif
#ifndef ID_FILE_MRU_FILE4
#define ID_FILE_MRU_FILE4 57619
#endif
#ifndef ID_EDIT_COPY
#define ID_EDIT_COPY 57634
#endif
#ifndef ID_EDIT_CUT
#define ID_EDIT_CUT 57635
#endif
#ifndef ID_EDIT_PASTE
#define ID_EDIT_PASTE 57637
#endif
#ifndef ID_EDIT_UNDO
#define ID_EDIT_UNDO 57643
#endif
#ifndef ID_WINDOW_NEW
#define ID_WINDOW_NEW 57648
#endif
#ifndef ID_WINDOW_ARRANGE
#define ID_WINDOW_ARRANGE 57649
#endif
#ifndef ID_WINDOW_CASCADE
#define ID_WINDOW_CASCADE 57650
#endif
#ifndef ID_WINDOW_TILE_HORZ
#define ID_WINDOW_TILE_HORZ 57651
#endif
#ifndef ID_APP_ABOUT
#define ID_APP_ABOUT 57664
#endif
#ifndef ID_APP_EXIT
#define ID_APP_EXIT 57665
#endif
#ifndef ID_HELP_FINDER
#define ID_HELP_FINDER 57667
#endif
#ifndef ID_CONTEXT_HELP
#define ID_CONTEXT_HELP 57669
#endif
#ifndef ID_HELP
#define ID_HELP 57670
#endif
#ifndef ID_DEFAULT_HELP
#define ID_DEFAULT_HELP 57671
#endif
#ifndef ID_NEXT_PANE
#define ID_NEXT_PANE 57680 // F6: the keyboard to the next pane of the main window (view, notice bar, toolbar)
#endif
#ifndef ID_PREV_PANE
#define ID_PREV_PANE 57681 // Shift+F6: the keyboard to the previous pane
#endif

// ---- The framework's bars and status-bar indicators (strings: the indicator texts) ----
#ifndef ID_SEPARATOR
#define ID_SEPARATOR 0
#endif
#ifndef ID_INDICATOR_CAPS
#define ID_INDICATOR_CAPS 59137
#endif
#ifndef ID_INDICATOR_NUM
#define ID_INDICATOR_NUM 59138
#endif
#ifndef ID_INDICATOR_SCRL
#define ID_INDICATOR_SCRL 59139
#endif
#ifndef AFX_IDW_TOOLBAR
#define AFX_IDW_TOOLBAR 59392
#endif
#ifndef AFX_IDW_STATUS_BAR
#define AFX_IDW_STATUS_BAR 59393
#endif

// ---- The framework's own texts (the framework carries none) ----
#ifndef AFX_IDS_APP_TITLE
#define AFX_IDS_APP_TITLE 57344 // the program's name as people see it: the title of its message boxes
#endif
#ifndef AFX_IDS_IDLEMESSAGE
#define AFX_IDS_IDLEMESSAGE 57345 // message pane of the status bar when nothing else is shown
#endif
#ifndef AFX_IDS_HELPMODEMESSAGE
#define AFX_IDS_HELPMODEMESSAGE 57346 // message pane while context help (Shift+F1) waits for a click
#endif
#ifndef AFX_IDP_PARSE_INT_RANGE
#define AFX_IDP_PARSE_INT_RANGE 61714 // "%1" and "%2": the bounds
#endif
#ifndef AFX_IDP_PARSE_STRING_SIZE
#define AFX_IDP_PARSE_STRING_SIZE 61716 // "%1": the most characters
#endif
#ifndef AFX_IDP_PARSE_UINT
#define AFX_IDP_PARSE_UINT 61719
#endif
#ifndef AFX_IDP_PARSE_DATETIME
#define AFX_IDP_PARSE_DATETIME 61720
#endif
#ifndef AFX_IDP_PRINT_PREVIEW_MISSING
#define AFX_IDP_PRINT_PREVIEW_MISSING 61728 // "%1": why the print preview module did not load
#endif
#ifndef AFX_IDS_PREVIEW_PAGE
#define AFX_IDS_PREVIEW_PAGE 2630 // the name of the print preview's page number field
#endif

// ---- The program's strings ----
#define IDS_SETPASSWORD_ADMIN 135 // caption of the password dialog for level 1
#define IDS_SETPASSWORD_USERS 136 // caption of the password dialog for level 2
#define IDS_SAVE_CHANGES 144      // licence editor: save before closing? (Yes, No, Cancel)
#define IDS_DELETE_LICENSES 145   // opening of a question that deletes licences from the control file
#define IDS_REMOVE_ITEMS 146      // opening of a question that removes infobases or users
#define IDS_NOUN_LICENSE 147      // nouns 147 + kind: one licence, infobase, user (with a trailing space,
#define IDS_NOUN_NFO 148          // a name follows), the control file (no trailing space)
#define IDS_NOUN_USER 149
#define IDS_NOUN_FILE 150
#define IDS_NOUN_LICENSES 151 // nouns 151 + kind: several licences, infobases, users
#define IDS_NOUN_NFOS 152
#define IDS_NOUN_USERS 153
#define IDS_REMOVE_FROM 154         // the connecting words before the place the items are removed from
#define IDS_ADDNFO_TITLE 160        // title of the add-infobase file dialog; the licence name follows directly
#define IDS_NFO_PASSWORD_PROMPT 162 // the infobase file's name and folder follow on lines of their own
#define IDS_USERNAME_PROMPT 164     // "%1": the licence name
#define IDS_LICENSE_TAB0 167        // caption of the licence editor's first tab
#define IDS_NEW_LICENSE_CAPTION 177 // child-frame caption part of a licence that is not yet created
#define IDS_SETTINGS_CAPTION 178    // child-frame caption part of the settings view
#define IDS_HELP_TOPIC_REQUEST 196  // the topic request: its one "%s" stands for the topic string ("%%": "%")
#define IDS_VIEWBY_LICENSES 197     // tab captions of the tree view
#define IDS_VIEWBY_NFOS 198
#define IDS_VIEWBY_USERS 199
#define IDS_FIND_ANY_KIND 1390     // find dialog: the kind list's first entry
#define IDS_FIND_POSITION 1391     // status bar after a find: "%1 of %2"
#define IDS_FIND_NONE 1392         // status bar when nothing matches: "%1" the text looked for
#define IDS_CHANGED_ELSEWHERE 1393 // notice bar of a document's frames when another program saved the file
#define IDS_RELOAD_BUTTON 1394     // the notice bar's button
#define IDS_REPORT_LANGUAGE 1400   // the report's words: its language tag, "%1" the file, then the headings
#define IDS_REPORT_TITLE 1401
#define IDS_REPORT_LICENCE 1402
#define IDS_REPORT_USER 1403
#define IDS_REPORT_INFOBASE 1404
#define IDS_REPORT_TEXT1 1405
#define IDS_REPORT_TEXT2 1406
#define IDS_REPORT_TEXT3 1407
#define IDS_REPORT_TEXT4 1408
#define IDS_REPORT_KIND 1409
#define IDS_REPORT_MEMBER 1410
#define IDS_REPORT_IDENTITY 1411
#define IDS_REPORT_PATH 1412
#define IDS_REPORT_NONE 1413
#define IDS_PASSWORD_MISMATCH 200
#define IDS_DATE_TOO_LATE 201
#define IDS_NOACCESS_DELETE_USERS 203
#define IDS_PASTE_KIND_MISMATCH 204 // "%1": noun of the pasted kind, "%2": noun of the target kind
#define IDS_NOACCESS_DELETE 205
#define IDS_NOACCESS_PASTE_USERS 206
#define IDS_NOACCESS_PASTE 207
#define IDS_VALUE_REQUIRED 210
#define IDS_NFO_NO_COPY_SOURCE 211 // "%1": the infobase's name
#define IDS_COMMIT_FAILED 212      // closing: "%1" the file, "%2" why; Retry saves again, Cancel loses the changes
#define IDS_COMMIT_BUSY 213        // the why of IDS_COMMIT_FAILED when other programs kept reading the file
#define IDS_COMMIT_LOST 214        // closing where nobody can be asked: "%1" the file, "%2" why
#define IDS_GUEST_NAME 216
#define IDS_USERLINE 300 // "%1": the network user's name
#define IDS_USERLINE_UNKNOWN 301
#define IDS_LEVEL_LOGOUT 302
#define IDS_LEVEL_ADMIN 303
#define IDS_LEVEL_USERS 304
#define IDS_LOADING_TREE 305 // "%1": the control file's title; on the status bar while a long build runs
#define IDS_NFO_FILTER 310   // file-dialog filter: description|pattern|...|, ending with "|"
// The login level: the status-bar pane (its string is its widest text), its three texts, and the login
// button's tool tip ("%1" the level's text).
#define ID_INDICATOR_LEVEL 1800
#define IDS_INDICATOR_LEVEL1 1801
#define IDS_INDICATOR_LEVEL2 1802
#define IDS_INDICATOR_READONLY 1803
#define IDS_LOGIN_TIP 1804
// The password dialog's label of the password that proves the change, and the label itself.
#define IDS_PASSWORD_CURRENT_LEVEL1 1805
#define IDS_PASSWORD_CURRENT_LEVEL2 1806
#define IDC_CURRENT_PASSWORD_LABEL 33400
// Add User with a name that is not one of the file's users: "%1" the name; Yes makes the user, No goes back.
#define IDS_CREATE_USER 1807
// File > Report saved as CSV: the report dialog's button, the save dialog's filter and title, and the
// failure ("%1" the file, "%2" why).
#define IDC_REPORT_SAVECSV 33401
#define IDS_CSV_FILTER 1808
#define IDS_CSV_SAVE_TITLE 1809
#define IDS_CSV_SAVE_FAILED 1810

// The infobase password prompt's lines under its question: the file's name, and its folder with the
// string that words it ("%1": the folder).
#define IDC_PROMPT_FILE 1550
#define IDC_PROMPT_FOLDER 1551
#define IDS_NFO_PASSWORD_FOLDER 1550

// ---- Help topic strings, by the help-context table ----
#define IDS_HELPTOPIC_CONTENTS 2500
#define IDS_HELPTOPIC_ABOUT 2501
#define IDS_HELPTOPIC_FILE_NEW 2502
#define IDS_HELPTOPIC_FILE_OPEN 2503
#define IDS_HELPTOPIC_LOGIN 2504
#define IDS_HELPTOPIC_SETTINGS 2505
#define IDS_HELPTOPIC_CLOSEVIEW 2507
#define IDS_HELPTOPIC_RECENT_FILES 2508
#define IDS_HELPTOPIC_EXIT 2509
#define IDS_HELPTOPIC_COPY 2510
#define IDS_HELPTOPIC_PASTE 2511
#define IDS_HELPTOPIC_DELETE 2512
#define IDS_HELPTOPIC_LICENSE_NEW 2513
#define IDS_HELPTOPIC_LICENSE_EDIT 2514
#define IDS_HELPTOPIC_ADDNFO 2515
#define IDS_HELPTOPIC_ADDUSER 2516
#define IDS_HELPTOPIC_WINDOW_NEW 2519
#define IDS_HELPTOPIC_WINDOW_CASCADE 2520
#define IDS_HELPTOPIC_WINDOW_TILE 2521
#define IDS_HELPTOPIC_WINDOW_ARRANGE 2522
#define IDS_HELPTOPIC_OPEN_DIALOG 2523
#define IDS_HELPTOPIC_ABOUTBOX 2524
#define IDS_HELPTOPIC_GETUSERNAME 2534
#define IDS_HELPTOPIC_GETPASSWORD 2535
#define IDS_HELPTOPIC_LCFVIEW 2536
#define IDS_HELPTOPIC_GLOBALVIEW 2537
#define IDS_HELPTOPIC_LICENSEVIEW 2538
#define IDS_HELPTOPIC_LOGIN_DIALOG 2539
#define IDS_HELPTOPIC_SETPASSWORD 2540
#define IDS_HELPTOPIC_ADDNFO_DIALOG 2542
#define IDS_HELPTOPIC_FIND 2543
#define IDS_HELPTOPIC_RELOAD 2544
#define IDS_HELPTOPIC_REPORT 2560 // File > Report, its dialog and the save dialog of its CSV
#define IDS_HELPTOPIC_NOTICE 2600 // a frame's notice bar and its Reload button

// ---- Help ids that are not resources of their own ----
#define IDH_ADDNFO_DIALOG 10160 // help id of the add-infobase file dialog

// Undo and redo of the file's changes before the commit at close, the list of them, and discarding them.
#define ID_EDIT_UNDO_STEP 33450      // Ctrl+Z: undo the file's last change (ID_EDIT_UNDO stays the text fields')
#define ID_EDIT_REDO_STEP 33451      // Ctrl+Y, Ctrl+Shift+Z: redo the last undone change
#define ID_EDIT_CHANGES 33452        // the list of the changes held until the file closes
#define ID_FILE_DISCARD 33453        // drop every change held, after a question
#define ID_INDICATOR_CHANGES 2100    // status bar: how many changes are held
#define IDS_STEP_ATTACH 2101         // "%1" what, "%2" the licence
#define IDS_STEP_USERS 2102          // "%1" how many users
#define IDS_STEP_INFOBASES 2103      // "%1" how many infobases
#define IDS_STEP_ENTRIES 2104        // "%1" how many users and infobases
#define IDS_STEP_MOVE 2105           // "%1" what, "%2" the licence
#define IDS_STEP_DETACH 2106         // "%1" what, "%2" the licence
#define IDS_STEP_DELETE 2107         // "%1" what
#define IDS_STEP_DELETE_LICENSE 2108 // "%1" the licence
#define IDS_STEP_LICENSES 2109       // "%1" how many licences
#define IDS_STEP_CREATE_LICENSE 2110 // "%1" the licence
#define IDS_STEP_CHANGE_LICENSE 2111 // "%1" the licence
#define IDS_STEP_PASSWORD 2112       // "%1" the level
#define IDS_STEP_OTHER 2113          // a step of no kind above
#define IDS_UNDO_STEP 2114           // menu: "%1" the step
#define IDS_REDO_STEP 2115           // menu: "%1" the step
#define IDS_UNDO_NONE 2116           // menu, nothing to undo
#define IDS_REDO_NONE 2117           // menu, nothing to redo
#define IDS_UNDO_NEEDS_LEVEL1 2118   // menu: "%1" the step, blocked until level 1 logs in
#define IDS_REDO_NEEDS_LEVEL1 2119
#define IDS_UNDO_NEEDS_LOGIN 2120 // menu: "%1" the step, blocked until a login
#define IDS_REDO_NEEDS_LOGIN 2121
#define IDS_CHANGES_ONE 2122      // status bar, one change held
#define IDS_CHANGES_MANY 2123     // status bar: "%1" how many
#define IDS_DISCARD_QUESTION 2124 // "%1" how many, "%2" the file
#define IDS_DISCARD_PASSWORD 2125 // added to the question when a password change is among them
#define IDS_UNDO_OVER_TYPING 2126 // "%1" the licence whose editor holds unsaved typing
#define IDS_CHANGES_UNDONE 2128   // list: a step that was undone, "%1" the step
#define IDD_CHANGES 2129          // Edit > Changes: the list of steps with Undo to Here
#define IDC_CHANGES_LIST 2130
#define IDC_CHANGES_UNDO_TO 2131
#define IDS_DISCARD_QUESTION_ONE 2132 // "%1" the file: one change held
#define IDS_HELPTOPIC_UNDO 2580
#define IDS_HELPTOPIC_REDO 2581
#define IDS_HELPTOPIC_CHANGES 2582
#define IDS_HELPTOPIC_DISCARD 2583
