// The options both front ends take for drive A:'s source and for how a scan
// reads it: --mapfile, --format, --geometry, --damaged-sectors,
// --read-every-sector, --write-mapfile, --encoding. scrivlet-cli takes the source itself
// as an argument, the desktop program as --drive-a.
#pragma once

#include <optional>
#include <string>

#include "media/drive_a.h"
#include "recovery/scan_options.h"

struct SourceOptions {
  DriveAConfig drive;
  ScanOptions scan;
};

// Whether an option of these takes a value.
enum class SourceOptionKind {
  kNone,      // not one of these options
  kFlag,      // takes no value (--read-every-sector)
  kValued,    // takes one (--mapfile=FILE)
};
SourceOptionKind FindSourceOption(const std::string& name);

// Applies option `name` (as FindSourceOption knows it) with `value` (none
// for a flag) to `options`. False with `error` for a bad or missing value,
// or a value given to a flag. Empty file names, "-" for a mapfile and names
// of no image format are bad values.
bool ApplySourceOption(const std::string& name, const std::optional<std::string>& value, SourceOptions& options,
                       std::string* error);

// "80/2/9" (cylinders/heads/sectors per track; 512-byte sectors); nullopt
// for anything else or a layout no floppy has (heads 1 or 2, cylinders and
// sectors 1 to 255).
std::optional<DiskGeometry> ParseGeometry(const std::string& text);

// The help text's lines for these options (with `--name=VALUE`), each line
// ending with a newline; made from the table the two functions above read.
std::string SourceOptionsUsage();
