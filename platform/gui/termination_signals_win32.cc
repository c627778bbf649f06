// Windows: a program with windows gets no signals. When it was started from
// a console, Ctrl+C, Ctrl+Break and closing that console ask it to end;
// each is handed to the UI thread as the signal it stands for
// (console_events_win32.h). The system's request at logout or shutdown
// reaches the windows as usual.
#include "platform/gui/termination_signals.h"

#include <windows.h>

#include <wx/app.h>

#include "platform/system/console_events_win32.h"

namespace {

std::function<void(int)>& Handler() {
  static std::function<void(int)> handler;
  return handler;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int signal = SignalForConsoleEvent(event);
  if (signal == 0 || wxTheApp == nullptr) return FALSE;
  wxTheApp->CallAfter([signal] {
    if (Handler()) Handler()(signal);
  });
  // The system ends the program once a close event's handler returns: give
  // the program the time the system allows to end itself.
  if (signal == kHangUpSignal) ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

bool CatchTerminationSignals(std::function<void(int signal)> handler) {
  static const bool watching = ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
  Handler() = std::move(handler);
  return watching;
}
