// The desktop program's command line:
//   scrivlet [--drive-a PATH] [--mapfile FILE] | --help | --version
// Options take their value as the next argument or after '='.
#pragma once

#include <string>
#include <vector>

#include "platform/drive_a.h"

inline constexpr const char* kVersionText = "Scrivlet Version 0.91 BETA";

struct AppOptions {
  DriveAConfig drive;  // --drive-a, --mapfile
  bool help = false;
  bool version = false;
};

// Reads the arguments after the program name. False for an unknown option,
// a missing value or a stray argument; `error` then says which.
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& options, std::string& error);

// The text --help prints.
std::string AppUsage();
