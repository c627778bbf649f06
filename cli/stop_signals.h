// The signals that ask scrivlet-cli to stop: SIGINT (Ctrl+C), SIGTERM
// (kill, a shutdown) and SIGHUP (the terminal went away). The first of them
// asks for the orderly stop (the sector being read is finished, the summary
// printed, the file closed); a second one, of any of the three, ends the
// program at once by that signal, keeping what already reached the file.
#pragma once

#include <string>

// Catches the three signals from now on.
void InstallStopSignals();

// The first stop signal caught; 0 when none has been.
int StopSignalReceived();

// The exit status of a program stopped by `signal`: 128 + its number, as
// the shells report a program that the signal ended.
int ExitStatusForSignal(int signal);

// How the user knows the signal: "Ctrl+C (SIGINT)", "SIGTERM", "SIGHUP".
std::string StopSignalName(int signal);
