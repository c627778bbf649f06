// Windows has no SIGHUP nor SIGTERM for a console program: its console
// sends Ctrl+C, Ctrl+Break, and a close event when the console window is
// closed, the user logs off or the system shuts down. They are caught with
// a console control handler and reported as the signals they stand for:
// Ctrl+C as SIGINT, Ctrl+Break as SIGBREAK, the close events as SIGHUP (the
// terminal went away), so that the exit statuses are those of the other
// systems.
#include "cli/stop_signals.h"

#include <windows.h>

#include <csignal>

namespace {

constexpr int kHangUp = 1;      // SIGHUP's number on the POSIX systems
constexpr int kBreak = SIGBREAK;

volatile LONG g_received = 0;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  int signal = 0;
  switch (event) {
    case CTRL_C_EVENT:
      signal = SIGINT;
      break;
    case CTRL_BREAK_EVENT:
      signal = kBreak;
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      signal = kHangUp;
      break;
    default:
      return FALSE;
  }
  if (::InterlockedCompareExchange(&g_received, signal, 0) == 0) {
    // The system ends the program as soon as a close event's handler
    // returns: wait here while the scan stops and the program ends itself.
    if (signal == kHangUp) ::Sleep(INFINITE);
    return TRUE;
  }
  // A second stop: end now, with the status the signal would have given.
  ::ExitProcess(static_cast<UINT>(ExitStatusForSignal(signal)));
}

}  // namespace

void InstallStopSignals() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

int StopSignalReceived() { return static_cast<int>(g_received); }

int ExitStatusForSignal(int signal) { return 128 + signal; }

std::string StopSignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "Ctrl+C (SIGINT)";
    case kBreak:
      return "Ctrl+Break";
    case kHangUp:
      return "closing the console";
    default:
      return "signal " + std::to_string(signal);
  }
}
