// Makes the toolkit's controls fit the sizes the dialog templates give them.
// The templates were laid out for small, flat controls; GTK's default theme
// pads buttons, check boxes and edit fields more than that, so this installs
// a style sheet with tighter padding for the whole program. Safe to call
// more than once; only the first call does anything. On Windows the system's
// controls are those the templates were laid out for, and both calls here
// do nothing (control_style_win32.cc).
#pragma once

void ApplyControlStyle();

class wxStaticBox;

// Moves a group box's label in from the frame's left corner by about one
// character, with the frame's line to both sides of it, as the templates'
// group boxes show it (GTK puts it flush in the corner). Call once the box
// has its size.
void IndentGroupBoxLabel(wxStaticBox* box);
