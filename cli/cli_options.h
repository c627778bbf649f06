// The command line of scrivlet-cli: [OPTION]... SOURCE OUTPUT.
#pragma once

#include <string>
#include <vector>

#include "options/source_options.h"
#include "settings/recovery_settings.h"

struct CliOptions {
  RecoverySettings settings;  // after presets, --profile and single values
  SourceOptions source;       // SOURCE is source.drive.path
  std::string output;          // "-": standard output
  bool overwrite = false;      // --overwrite: OUTPUT may hold something else than recovered text
  std::string profileRefusal;  // with --profile: why the saved settings cannot be used
  bool quiet = false;
  bool help = false;
  bool version = false;
};

// The three presets: "text" (the defaults), "code", "anything".
bool PresetByName(const std::string& name, RecoverySettings& settings);

// Turns "--ignore" style text into bytes: \xHH (two hex digits) and \\ are
// escapes, every other byte stands for itself. False, with `error`, for a
// malformed escape or a zero byte.
bool DecodeByteList(const std::string& text, std::string& bytes, std::string* error);

// Loads the desktop program's saved settings into `settings`. False when
// they cannot be used (none saved, the profile unreadable), with why in
// `error`.
using ProfileLoader = bool (*)(RecoverySettings& settings, std::string* error);

// Parses the arguments (without the program name). Settings start from the
// defaults, then --preset or --profile (loaded with `loadProfile`), then the
// single-value options in the order given. False with `error` on bad usage.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options, std::string* error,
                     ProfileLoader loadProfile);

// The --help text.
std::string CliUsage();
