// Resource identifiers of the program's dialogs, strings, icon and clip.
#pragma once

// Dialog templates
#define IDD_ABOUTBOX 100
#define IDD_MAIN 102
#define IDD_ADVANCED 129
#define IDD_DRIVE_A 130
#define IDD_SECTOR_MAP 131

// Strings
#define IDS_ABOUTBOX 101
#define IDS_OUTPUT_NONE 200
#define IDS_REPLACE_OUTPUT 201
#define IDS_DRIVE_A 202
#define IDS_DRIVE_A_NONE 203
#define IDS_DRIVE_A_UNREADABLE 204
#define IDS_DRIVE_A_MAPFILE 205
#define IDS_NO_DRIVE_A 206
#define IDS_FORMAT_BY_CONTENT 207
#define IDS_READING_KEEP_DAMAGED 208
#define IDS_READING_EVERY_SECTOR 209
#define IDS_DAMAGED_SKIPPED 210
#define IDS_MAP_HEAD 211
#define IDS_MAP_NOT_TRIED 212
#define IDS_MAP_GOOD 213
#define IDS_MAP_DAMAGED_KEPT 214
#define IDS_MAP_DAMAGED 215
#define IDS_MAP_FAILED 216
#define IDS_SECTOR_MAP 217
#define IDS_OPEN_TEXT 218
#define IDS_OPEN_FOLDER 219
#define IDS_COPY_SUMMARY 220
#define IDS_CANNOT_OPEN 221

// Icon and animation clip
#define IDR_MAINFRAME 128
#define IDR_SCAN_ANIMATION 135

// Window-menu commands (the low four bits are the system's)
#define IDM_ABOUTBOX 0x0010
#define IDM_SECTOR_MAP 0x0020
#define IDM_OPEN_TEXT 0x0030
#define IDM_OPEN_FOLDER 0x0040
#define IDM_COPY_SUMMARY 0x0050

// The standard buttons IDOK (1) and IDCANCEL (2) and the Help command
// ID_HELP (0xE146) are the platform's (platform/gui/dialog.h).

// Main dialog controls
#define IDC_ADVANCED 1000
#define IDC_START 1001
#define IDC_PROGRESS 1002
#define IDC_SHOW_ADVANCED 1003
#define IDC_OUTPUT 1004
#define IDC_ANIMATION 1005
#define IDC_SELECT_OUTPUT 1006
#define IDC_HELP_BUTTON 1024
#define IDC_OUTPUT_FILE 1025
#define IDC_DRIVE_A_TEXT 1026
#define IDC_DRIVE_A 1027

// Drive A controls
#define IDC_SOURCE 1030
#define IDC_BROWSE_SOURCE 1031
#define IDC_FORMAT 1032
#define IDC_MAPFILE 1033
#define IDC_BROWSE_MAPFILE 1034
#define IDC_KEEP_DAMAGED 1035
#define IDC_EVERY_SECTOR 1036
#define IDC_ENCODING 1037
#define IDC_WRITE_MAPFILE 1038

// Sector Map control
#define IDC_SECTOR_MAP 1040

// Advanced Options controls
#define IDC_APPLY_PRESET 1008
#define IDC_ALPHABETICAL 1010
#define IDC_NUMERIC 1011
#define IDC_PUNCTUATION 1012
#define IDC_IGNORE 1014
#define IDC_MAX_WORD_LENGTH 1015
#define IDC_MAX_DIRTINESS 1018
#define IDC_PRESET 1021
#define IDC_LABEL_SECTOR_DATA 1022
#define IDC_OTHER_VALID 1023
