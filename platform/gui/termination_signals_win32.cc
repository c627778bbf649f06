// Windows: a program with windows gets no signals. When it was started from
// a console, Ctrl+C, Ctrl+Break and closing that console ask it to end;
// each is handed to the UI thread as the signal it stands for (SIGINT,
// SIGBREAK, SIGHUP's number 1). The system's request at logout or shutdown
// reaches the windows as usual.
#include "platform/gui/termination_signals.h"

#include <windows.h>

#include <csignal>

#include <wx/app.h>

namespace {

constexpr int kHangUp = 1;  // SIGHUP's number on the POSIX systems

std::function<void(int)>& Handler() {
  static std::function<void(int)> handler;
  return handler;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  int signal = 0;
  switch (event) {
    case CTRL_C_EVENT:
      signal = SIGINT;
      break;
    case CTRL_BREAK_EVENT:
      signal = SIGBREAK;
      break;
    case CTRL_CLOSE_EVENT:
      signal = kHangUp;
      break;
    default:
      return FALSE;
  }
  if (wxTheApp == nullptr) return FALSE;
  wxTheApp->CallAfter([signal] {
    if (Handler()) Handler()(signal);
  });
  // The system ends the program once a close event's handler returns: give
  // the program the time the system allows to end itself.
  if (event == CTRL_CLOSE_EVENT) ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

bool CatchTerminationSignals(std::function<void(int signal)> handler) {
  static const bool watching = ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
  Handler() = std::move(handler);
  return watching;
}
