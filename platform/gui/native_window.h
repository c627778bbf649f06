// What the toolkit's own layer (GTK 3) must be asked directly about a
// top-level window, because wxWidgets does not offer it. The GTK and GLib
// functions are looked up in the libraries the process runs on, so building
// needs no GTK headers; where one is missing, the call does nothing. On
// Windows (native_window_win32.cc) the windows are the system's own and only
// CancelNativeMessageBox has work to do.
#pragma once

#include <functional>

class wxDialog;
class wxTopLevelWindow;

// Calls `lost` when the native window of `window` is destroyed by someone
// else (a window manager, `xdotool windowclose`, a lost connection), on the
// toolkit's loop. The toolkit then leaves the object alone instead of
// destroying it under the program: it stays usable, shows nothing, and is
// destroyed as usual. Returns a number for StopWatchingForeignDestroy (0
// when watching is not possible).
unsigned long WatchForeignDestroy(wxTopLevelWindow* window, std::function<void()> lost);
void StopWatchingForeignDestroy(wxTopLevelWindow* window, unsigned long watch);

// Ends `dialog` as its Cancel button would when it is the toolkit's own
// message box, which GTK runs in a loop of its own instead of wxWidgets
// (it is never IsModal()); does nothing to any other dialog.
void CancelNativeMessageBox(wxDialog* dialog);

// Makes `window` (created, not shown yet) independent of the program's
// other windows: no modal dialog's input grab reaches it, and the window
// manager does not stack it below a dialog that is modal for the program.
void DetachFromProgramWindows(wxTopLevelWindow* window);

// Keeps the process alive when the display reports that a window, or a
// pixmap or picture made for one, no longer exists: after a window was destroyed
// from outside, requests already on their way to it fail, and the
// toolkit's default answer to any such error is to end the process. Other
// errors go to the toolkit as before. Call once the toolkit runs.
void SurviveErrorsOfDestroyedWindows();
