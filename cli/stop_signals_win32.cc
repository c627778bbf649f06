// A console's control events, caught with a console control handler and
// reported as the signals they stand for (console_events_win32.h).
#include "cli/stop_signals.h"

#include <windows.h>

#include <csignal>

#include "platform/system/console_events_win32.h"

namespace {

volatile LONG g_received = 0;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int signal = SignalForConsoleEvent(event);
  if (signal == 0) return FALSE;
  if (::InterlockedCompareExchange(&g_received, signal, 0) == 0) {
    // The system ends the program as soon as a close event's handler
    // returns: wait here while the scan stops and the program ends itself.
    if (signal == kHangUpSignal) ::Sleep(INFINITE);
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
    case SIGBREAK:
      return "Ctrl+Break";
    case kHangUpSignal:
      return "closing the console";
    default:
      return "signal " + std::to_string(signal);
  }
}
