// The desktop program's command line:
//   scrivlet [--drive-a PATH | IMAGE] [SOURCE OPTION]... | --help | --version
// with the source options both front ends take (options/source_options.h).
// Options take their value as the next argument or after '='.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "options/source_options.h"

struct AppOptions {
  SourceOptions source;  // --drive-a is source.drive.path
  std::set<std::string> given;  // the names of the source options given ("--encoding", ...)
  bool help = false;
  bool version = false;
};

// Reads the arguments after the program name. False for an unknown option,
// a missing value or a stray argument; `error` then says which.
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& options, std::string* error);

// The text --help prints.
std::string AppUsage();

// Refuses, as scrivlet-cli does, a drive A: the options name that cannot be
// read: a --drive-a path that cannot be opened as an image or a device, a
// --mapfile that cannot be read or is not a ddrescue mapfile. Call after
// ConfigureDriveA(options.source.drive). True when the options name
// neither, or both can be opened (then `warning`, if given, receives a line
// worth the user's knowing, such as a guessed layout, or is left empty);
// otherwise false with `error` saying why.
bool CheckDriveAOptions(const AppOptions& options, std::string* error, std::string* warning = nullptr);
