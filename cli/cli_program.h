// scrivlet-cli from its arguments to its exit status: what its main() does.
#pragma once

#include <string>
#include <vector>

#include "app/recovery_settings.h"
#include "cli/cli_options.h"

// The exit statuses, as --help and the README list them. A scan stopped by
// a signal exits with 128 + the signal's number (ExitStatusForSignal).
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 1;    // bad usage
inline constexpr int kExitSource = 2;   // SOURCE cannot be opened
inline constexpr int kExitOutput = 3;   // OUTPUT or the --write-mapfile file cannot or may not be written
inline constexpr int kExitProfile = 4;  // --profile, but no saved settings can be read
inline constexpr int kExitNoScan = 5;   // the system would not start the scan (no thread)

// Runs scrivlet-cli with `args` (without the program name), loading the
// saved profile with `loadProfile` for --profile (stopping with
// kExitProfile when it says the settings cannot be used), and returns the
// exit status. Reads and writes the standard streams and catches the stop
// signals (cli/stop_signals.h); ignores SIGPIPE.
int RunScrivletCli(const std::vector<std::string>& args, ProfileLoader loadProfile);
