// Where a window the program opens beside its main window goes.
#pragma once

class wxTopLevelWindow;

// Puts `window` (created, not shown yet) to the right of the program's main
// window (wxApp's top window), else to its left, on the screen the main
// window is on; where neither side has room for its width, on the side with
// more room, narrowed to fit when that leaves it at least 400 pixels wide,
// else overlapping the main window as little as it can. Leaves it to the
// window manager when the main window is not shown.
void PlaceBesideMainWindow(wxTopLevelWindow* window);
