// Windows: wxWidgets' windows are the system's own, so there is little to
// ask of the system directly. No other program can destroy a window of
// this one, the display reports no errors, and a window created during a
// modal dialog stays usable; only the system's message box, which
// MessageBox runs in a loop of its own, needs a word from outside.
#include "platform/gui/native_window.h"

#include <windows.h>

#include <wx/msgdlg.h>
#include <wx/toplevel.h>

unsigned long WatchForeignDestroy(wxTopLevelWindow* /*window*/, std::function<void()> /*lost*/) { return 0; }

void StopWatchingForeignDestroy(wxTopLevelWindow* /*window*/, unsigned long /*watch*/) {}

void CancelNativeMessageBox(wxDialog* dialog) {
  // While it is shown, the message dialog's window is the system's box.
  if (dynamic_cast<wxMessageDialog*>(dialog) == nullptr) return;
  if (const auto box = static_cast<HWND>(dialog->GetHWND())) ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
}

void DetachFromProgramWindows(wxTopLevelWindow* /*window*/) {}

void SurviveErrorsOfDestroyedWindows() {}
