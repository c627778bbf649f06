/*
 * Looks an event up in a fixed switch; it keeps no state and installs no handler itself.
 */
#include "platform/system/console_events_win32.h"

#include <csignal>

int SignalForConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return SIGINT;
    case CTRL_BREAK_EVENT:
      return SIGBREAK;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return kHangUpSignal;
    default:
      return 0;
  }
}
