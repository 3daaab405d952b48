// Identifiers shared by vimora.rc and the program: resources, commands, controls,
// strings and private messages. Plain #defines only, so windres can read this too.
#ifndef VIMORA_RESOURCES_IDS_H
#define VIMORA_RESOURCES_IDS_H

// Resources: the main dialog, its menu, accelerators and icon all share 1000.
#define IDR_MAINMENU 1000
#define IDA_ACCEL 1000
#define IDD_MAIN 1000
#define IDI_VIMORA 1000
#define IDR_MANIFEST 1

// Modal dialogs: About, the eight one-number dialogs, Explore With, Find/Filter.
#define IDD_ABOUT 101
#define IDD_HOP 102
#define IDD_TIMER 103
#define IDD_GOTO 104
#define IDD_COLLAGE_SIZE 105
#define IDD_ZOOM_STEP 106
#define IDD_OPACITY 107
#define IDD_BB_DESKTOP_ADJUST 108
#define IDD_BB_WINDOW_ADJUST 109
#define IDD_EXPLORE_WITH 110
#define IDD_FIND 300

// Dialog controls. Ok is the system's IDOK (1), Esc the system's IDCANCEL (2).
#define IDC_TEXT 201           // static texts of the About box, label of the number dialogs
#define IDC_EDIT 203           // the number, the find pattern, the file manager program
#define IDC_BROWSE_PROGRAM 204 // "..." of Explore With
#define IDC_MATCH_FILENAME 301
#define IDC_MATCH_CASE 302
#define IDC_FIND 303
#define IDC_FILTER 304
#define IDC_STATUSBAR 500      // the status bar child of the main window

// String table (25 and 26 are unused).
#define IDS_OUT_OF_MEMORY 1
#define IDS_COMMCTRL_NEEDED 2
#define IDS_BROWSE_ROOT 3
#define IDS_ARCHIVE_FOLDER 4
#define IDS_SELECT_IMAGES 5
#define IDS_NO_JPG_FILES 6
#define IDS_MOVE_RENAME_TITLE 7
#define IDS_COPY_TITLE 8
#define IDS_COPY_FAILED 9
#define IDS_MOVE_FAILED 10
#define IDS_ARCHIVE_FAILED 11
#define IDS_RECYCLE_FAILED 12
#define IDS_RECYCLE_QUESTION 13
#define IDS_DELETE_QUESTION 14
#define IDS_PAUSED 15
#define IDS_CANT_OPEN_FILE 16
#define IDS_CANT_OPEN_FOLDER 17
#define IDS_FILE_NOT_LOADED 18
#define IDS_NO_IMAGES 19
#define IDS_NO_FILES 20
#define IDS_NO_MATCH 21
#define IDS_STATUS_H 22
#define IDS_STATUS_V 23
#define IDS_COLLAGE 24
#define IDS_HELP_FILE 27
#define IDS_HELP_NOT_OPENED 28
#define IDS_SETTINGS_READ_ONLY 40
#define IDS_SETTINGS_NOT_SAVED 41
#define IDS_READ_ONLY_QUESTION 42

// Private window messages, the timers and the show/hide hot key. The main window is a dialog, which
// answers WM_USER + 0..2 itself (DM_GETDEFID, DM_SETDEFID, DM_REPOSITION): the private messages
// start at WM_APP (0x8000). The hand-off keeps the number earlier versions send to a running one.
#define VIMORA_WM_APP 0x8000
#define WM_VIMORA_TRAY (VIMORA_WM_APP + 1)        // tray icon notification, lParam = mouse message
#define WM_VIMORA_REOPENMENU (VIMORA_WM_APP + 2)  // wParam = MAKELONG(x, y + REOPENMENU_Y_BIAS), lParam = submenu position
#define REOPENMENU_Y_BIAS 100
#define WM_VIMORA_SCANCOUNT (VIMORA_WM_APP + 3)   // from the scan worker: wParam = running number of entries, lParam = job tag
#define WM_VIMORA_SCANDONE (VIMORA_WM_APP + 4)    // from the scan worker at its end: wParam = First or Current, lParam = job tag
#define WM_VIMORA_DECODED (VIMORA_WM_APP + 5)     // from the decoder thread: wParam = tag of the request answered (0: from the paint, more pixels wanted)
#define WM_VIMORA_DECODING (VIMORA_WM_APP + 6)    // answers 1 while a picture is being decoded or is undelivered, else 0
#define WM_VIMORA_HANDOFF 1027    // to the hidden window: lParam = atom holding a command line
#define TIMER_SLIDE 1026
#define TIMER_FRAME 1031          // the frame clock, while a transition or a glide plays
#define TIMER_DECODE_AHEAD 1037   // asks for the picture ahead once the shown one has been painted
#define TIMER_ANIMATION 1038      // the next frame of the animation on show is due
#define HOTKEY_SHOWHIDE 1351

// Commands: slideshow, Sort and Timer submenus.
#define CMD_SLIDESHOW 1001
#define CMD_SORT_FORWARD 1002
#define CMD_SORT_REVERSE 1003
#define CMD_SORT_RANDOM 1004
#define CMD_SORT_NAME 1005
#define CMD_SORT_CREATED 1006
#define CMD_SORT_MODIFIED 1007
#define CMD_SORT_ACCESSED 1008
#define CMD_HOP 1009
#define CMD_TIMER 1011
#define CMD_COUNTDOWN 1012

// Commands: Layer and Loop submenus. 1023 and 1025 are the copies that sit in the
// Fullscreen and Wallpaper submenus.
#define CMD_LAYER_NORMAL 1021
#define CMD_LAYER_FULLSCREEN 1022
#define CMD_FULLSCREEN_LAYER 1023
#define CMD_LAYER_WALLPAPER 1024
#define CMD_WALLPAPER_LAYER 1025
#define CMD_STAY_ON_TOP 1026
#define CMD_LOOP_LOOP 1031
#define CMD_LOOP_PAUSE 1032
#define CMD_LOOP_EXIT 1033
#define CMD_LOOP_RESHUFFLE 1034

// Commands: Navigate and Scroll submenus.
#define CMD_NEXT 1041
#define CMD_PREVIOUS 1042
#define CMD_FIRST 1043
#define CMD_LAST 1044
#define CMD_CURRENT 1045
#define CMD_SCROLL_LEFT 1051
#define CMD_SCROLL_RIGHT 1052
#define CMD_SCROLL_UP 1053
#define CMD_SCROLL_DOWN 1054
#define CMD_AUTOSCROLL 1055

// Inactive menu labels: they only explain modifier keys and do nothing when sent.
#define IDM_LABEL_NAVIGATE_X5 1046
#define IDM_LABEL_NAVIGATE_X10 1047
#define IDM_LABEL_SCROLL_X2 1056
#define IDM_LABEL_SCROLL_X5 1057
#define IDM_LABEL_SCROLL_PIXEL 1058
#define IDM_LABEL_SCROLL_MOUSE 1059
#define IDM_LABEL_ZOOM_ALT 1214

// Commands: Folder, Find and Formats submenus.
#define CMD_BROWSE 1101
#define CMD_CURRENT_FOLDER 1102
#define CMD_REFRESH 1103
#define CMD_FILES 1111
#define CMD_SUBFOLDERS 1112
#define CMD_HIDDEN_FOLDERS 1113
#define CMD_PEEK 1121
#define CMD_PEEK_REWIND 1122
#define CMD_FIND 1131
#define CMD_FIND_NEXT 1132
#define CMD_BOOKMARK 1141
#define CMD_GOTO_MARK 1142
#define CMD_GOTO 1143
#define CMD_FORMAT_BMP 1151
#define CMD_FORMAT_EMF 1152
#define CMD_FORMAT_GIF 1153
#define CMD_FORMAT_ICO 1154
#define CMD_FORMAT_JPG 1155
#define CMD_FORMAT_PNG 1156
#define CMD_FORMAT_TIF 1157
#define CMD_FORMAT_WEBP 1158
#define CMD_FORMAT_AVIF 1159
#define CMD_FORMAT_HEIC 1160
#define CMD_FORMAT_JXL 1161  // the last of the Formats range

// Commands: fit items of the main menu, Zoom and Rotate submenus.
#define CMD_WRAP 1201
#define CMD_CROP 1202
#define CMD_SQUEEZE 1203
#define CMD_SHRINK 1204
#define CMD_STRETCH 1205
#define CMD_ZOOM_IN 1211
#define CMD_ZOOM_OUT 1212
#define CMD_ZOOM_100 1213
#define CMD_ZOOM_STEP 1215
#define CMD_ZOOM_LOCK 1216
#define CMD_ROTATE_LEFT 1221
#define CMD_ROTATE_RIGHT 1222
#define CMD_ROTATE_LOCK 1223
#define CMD_ASPECT_FILTER 1224
#define CMD_AUTOROTATE 1225
#define CMD_ANIMATE 1226
#define CMD_COLORMANAGE 1227

// Commands: Layout and Collage submenus.
#define CMD_LAYOUT_CENTERED 1231
#define CMD_LAYOUT_TOP_LEFT 1232
#define CMD_LAYOUT_TOP_RIGHT 1233
#define CMD_LAYOUT_BOTTOM_LEFT 1234
#define CMD_LAYOUT_BOTTOM_RIGHT 1235
#define CMD_LAYOUT_ROAMING 1236
#define CMD_COLLAGE 1241
#define CMD_COLLAGE_SIZE 1242
#define CMD_COLLAGE_WIPE 1243

// Commands: Transitions submenu. Kind k toggles with CMD_TRANSITION_FIRST + k.
#define CMD_TRANSITIONS 1250
#define CMD_TRANSITION_FIRST 1251
#define CMD_TRANSITION_SHUTTERS_RIGHT 1251
#define CMD_TRANSITION_SHUTTERS_LEFT 1252
#define CMD_TRANSITION_SHUTTERS_DOWN 1253
#define CMD_TRANSITION_SHUTTERS_UP 1254
#define CMD_TRANSITION_WIPE_RIGHT_LEFT 1255
#define CMD_TRANSITION_WIPE_LEFT_RIGHT 1256
#define CMD_TRANSITION_WIPE_DOWN_UP 1257
#define CMD_TRANSITION_WIPE_UP_DOWN 1258
#define CMD_TRANSITION_HORIZONTAL_SLIDE 1259
#define CMD_TRANSITION_VERTICAL_SLIDE 1260
#define CMD_TRANSITION_QUADRANT_SLIDE 1261
#define CMD_TRANSITION_QUADRANT_WIPE 1262
#define CMD_TRANSITION_QUADRANT_PEEL 1263
#define CMD_TRANSITION_DISSOLVE 1264
#define CMD_TRANSITION_CROSSFADE 1265
#define CMD_TRANSITION_LAST 1265
#define CMD_TRANSITIONS_ALL 1266
#define CMD_TRANSITIONS_NONE 1267
#define CMD_TRANSITIONS_OVERLAP 1268

// Commands: Blend submenu.
#define CMD_BLEND 1271
#define CMD_OPACITY 1272

// Commands: Window submenu with its Save and Restore position submenus.
#define CMD_NAME_IN_CAPTION 1301
#define CMD_FULL_PATHNAME 1302
#define CMD_STATUS_BAR 1311
#define CMD_TRAY_ICON 1312
#define CMD_DECORATE 1313
#define CMD_AUTO_CENTER 1321
#define CMD_ROAM 1322
#define CMD_DRAGGABLE 1323
#define CMD_CENTER 1324
#define CMD_SAVE_POSITION1 1331
#define CMD_SAVE_POSITION2 1332
#define CMD_SAVE_POSITION3 1333
#define CMD_SAVE_POSITION4 1334
#define CMD_SAVE_POSITION5 1335
#define CMD_RESTORE_POSITION1 1341
#define CMD_RESTORE_POSITION2 1342
#define CMD_RESTORE_POSITION3 1343
#define CMD_RESTORE_POSITION4 1344
#define CMD_RESTORE_POSITION5 1345
#define CMD_SHOW_HIDE 1351
#define CMD_DISABLE 1352

// Commands: Fullscreen and Wallpaper submenus.
#define CMD_FULLSCREEN_CAPTION 1391
#define CMD_FULLSCREEN_CURSOR 1392
#define CMD_FULLSCREEN_CENTERED 1393
#define CMD_FULLSCREEN_ROAMING 1394
#define CMD_WALLPAPER_CENTER 1401
#define CMD_WALLPAPER_TILE 1402
#define CMD_WALLPAPER_STRETCH 1403
#define CMD_WALLPAPER_CLEAR 1404
#define CMD_WALLPAPER_RESTORE 1405

// Commands: Shell submenu with its Archive and Blackbox submenus.
#define CMD_VIEW 1501
#define CMD_EXPLORE 1502
#define CMD_OPEN_WITH 1503
#define CMD_COPY 1511
#define CMD_MOVE_RENAME 1512
#define CMD_RECYCLE 1521
#define CMD_DELETE 1522
#define CMD_CONFIRM_DELETE 1523
#define CMD_ARCHIVE 1531
#define CMD_ARCHIVE_FOLDER 1532
#define CMD_ARCHIVE_LOG 1533
#define CMD_ARCHIVING 1534
#define CMD_TRIM_MEMORY 1601
#define CMD_SINGLE_INSTANCE 1602
#define CMD_EXPLORE_WITH 1603
#define CMD_BLACKBOX_SHELL 1611
#define CMD_BB_ADJUST_DESKTOP 1612
#define CMD_BB_ADJUST_WINDOW 1613
#define CMD_BB_SMART_WALLPAPER 1614

// Commands: Settings and Info submenus, Exit.
#define CMD_SAVE_NOW 1701
#define CMD_SAVE_ON_EXIT 1702
#define CMD_MARK_ON_EXIT 1703
#define CMD_MENU 1801
#define CMD_MENU_AT_CURSOR 1802
#define CMD_HELP 1803
#define CMD_ABOUT 1804
#define CMD_EXIT 1805

// Positions in the main menu (separators count). A submenu's Pin item is
// CMD_PIN_MAIN + its position; the two second-level submenus inside Shell use
// CMD_PIN_NESTED_BASE + their position there. Keep both in step when moving items.
#define MENUPOS_PIN 0
#define MENUPOS_SLIDESHOW 2
#define MENUPOS_SORT 3
#define MENUPOS_TIMER 4
#define MENUPOS_LAYER 5
#define MENUPOS_LOOP 6
#define MENUPOS_NAVIGATE 7
#define MENUPOS_SCROLL 8
#define MENUPOS_FOLDER 10
#define MENUPOS_FIND 11
#define MENUPOS_FORMATS 12
#define MENUPOS_ZOOM 19
#define MENUPOS_ROTATE 20
#define MENUPOS_LAYOUT 21
#define MENUPOS_COLLAGE 22
#define MENUPOS_TRANSITIONS 23
#define MENUPOS_BLEND 24
#define MENUPOS_WINDOW 26
#define MENUPOS_FULLSCREEN 27
#define MENUPOS_WALLPAPER 28
#define MENUPOS_SHELL 29
#define MENUPOS_SETTINGS 30
#define MENUPOS_INFO 32
#define MENUPOS_EXIT 33
#define MENUPOS_SHELL_ARCHIVE 13   // inside Shell
#define MENUPOS_SHELL_BLACKBOX 18  // inside Shell

// Pin commands.
#define CMD_PIN_MAIN 2000
#define CMD_PIN_SORT 2003
#define CMD_PIN_TIMER 2004
#define CMD_PIN_LAYER 2005
#define CMD_PIN_LOOP 2006
#define CMD_PIN_NAVIGATE 2007
#define CMD_PIN_SCROLL 2008
#define CMD_PIN_FOLDER 2010
#define CMD_PIN_FIND 2011
#define CMD_PIN_FORMATS 2012
#define CMD_PIN_ZOOM 2019
#define CMD_PIN_ROTATE 2020
#define CMD_PIN_LAYOUT 2021
#define CMD_PIN_COLLAGE 2022
#define CMD_PIN_TRANSITIONS 2023
#define CMD_PIN_BLEND 2024
#define CMD_PIN_WINDOW 2026
#define CMD_PIN_FULLSCREEN 2027
#define CMD_PIN_WALLPAPER 2028
#define CMD_PIN_SHELL 2029
#define CMD_PIN_SETTINGS 2030
#define CMD_PIN_INFO 2032
#define CMD_PIN_FIRST_SUBMENU 2003
#define CMD_PIN_LAST_SUBMENU 2032
#define CMD_PIN_NESTED_BASE 3000
#define CMD_PIN_ARCHIVE 3013
#define CMD_PIN_BLACKBOX 3018

#endif
