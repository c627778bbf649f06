// A console program's standard streams, readied once at its start.
#pragma once

// Gives each of standard input, output and error that is closed the null
// device, so that no file the program opens takes its place (the text or
// the summary would then be written into it); makes a write to a pipe
// whose reader has gone a failed write rather than the end of the program;
// and on Windows has the console show the program's UTF-8 text (restoring
// its code page at exit). True when standard output was open.
bool PrepareStandardStreams();

// For a program with windows, before it writes to standard output or error:
// on Windows a console does not hand its streams to such a program, so
// where they lead nowhere they are given the console of the program that
// started it (if any), where --help and the errors are then seen. Does
// nothing on the POSIX systems.
void UseParentConsole();
