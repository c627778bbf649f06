// Makes the toolkit's controls fit the sizes the dialog templates give them.
// The templates were laid out for small, flat controls; GTK's default theme
// pads buttons, check boxes and edit fields more than that, so this installs
// a style sheet with tighter padding for the whole program. Safe to call
// more than once; only the first call does anything.
#pragma once

void ApplyControlStyle();
