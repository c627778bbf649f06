// The requests to end the program that come as signals: SIGTERM (kill, the
// session manager at logout), SIGHUP (the terminal or the session went
// away) and SIGINT (Ctrl+C in the terminal that started it). While a
// handler is installed, they no longer end the process; each one calls the
// handler on the UI thread, from whichever event loop of the toolkit runs
// (the main dialog's, a nested dialog's, a file chooser's). On Windows the
// same comes from the events of the console that started the program
// (termination_signals_win32.cc).
#pragma once

#include <functional>

// Installs `handler` (replacing any earlier one); an empty function leaves
// the signals caught but ignored. The handler gets the signal's number.
// False when the toolkit's loop cannot watch signals.
bool CatchTerminationSignals(std::function<void(int signal)> handler);
