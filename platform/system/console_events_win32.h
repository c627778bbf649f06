// Windows has no SIGHUP nor SIGTERM: a console sends its programs control
// events instead (Ctrl+C, Ctrl+Break, and a close event when its window is
// closed, the user logs off or the system shuts down). Both front ends take
// each event as the signal it stands for on the POSIX systems, so that they
// stop, and end with the exit statuses, as they do there.
#pragma once

#include <windows.h>

// SIGHUP's number on the POSIX systems: the terminal went away.
inline constexpr int kHangUpSignal = 1;

// The signal console control event `event` stands for: SIGINT for Ctrl+C,
// SIGBREAK for Ctrl+Break, kHangUpSignal for the close, logoff and shutdown
// events; 0 for any other.
int SignalForConsoleEvent(DWORD event);
