// scrivlet-cli's exit statuses, as --help and the README list them.
#pragma once

#include "recovery/scan_result.h"

inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 1;     // bad usage
inline constexpr int kExitSource = 2;    // SOURCE cannot be opened
inline constexpr int kExitOutput = 3;    // OUTPUT or the --write-mapfile file cannot or may not be written
inline constexpr int kExitProfile = 4;   // --profile, but no saved settings can be read
inline constexpr int kExitNoScan = 5;    // the system would not start the scan (no thread)
inline constexpr int kExitNoMemory = 6;  // not enough memory for the scan
// A scan stopped by a signal exits with 128 + the signal's number
// (ExitStatusForSignal); one whose text went into a pipe that its reader
// closed (`| head`) as if stopped by SIGPIPE (141), as other tools end.

// The status for a scan that ended as `result` says; `stopSignal` is the
// signal that asked it to stop, or 0. A file that could not be written
// (OUTPUT or the mapfile) outweighs a stop.
int ExitStatusForScan(const ScanResult& result, int stopSignal);
