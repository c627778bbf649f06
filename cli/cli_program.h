// scrivlet-cli from its arguments to its exit status: what its main() does.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "settings/recovery_settings.h"

// Runs scrivlet-cli with `args` (without the program name), loading the
// saved profile with `loadProfile` for --profile (stopping with
// kExitProfile when it says the settings cannot be used), and returns the
// exit status. Reads and writes the standard streams and catches the stop
// signals (cli/stop_signals.h); ignores SIGPIPE.
int RunScrivletCli(const std::vector<std::string>& args, ProfileLoader loadProfile);
