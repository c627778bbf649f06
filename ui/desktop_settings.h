// DesktopSettings: what the desktop program keeps in the profile besides
// the eight recovery settings, as extra values under the same key: how its
// scans read the disk (what the command line's --damaged-sectors,
// --read-every-sector and --encoding say for one run), whether each scan
// leaves a mapfile beside its output file, and the output file chosen last,
// where the file chooser opens. A profile without them (one written before,
// or by Windows' registry editor) gives the defaults; the eight recovery
// settings are read and written as before.
//
// Drive A:'s source and its --mapfile are not kept: they belong to one disk.
// Nor is a --write-mapfile path: a later scan of another disk would replace
// that disk's map; a mapfile beside the output goes with the output, whose
// replacement the user has agreed to.
#pragma once

#include <set>
#include <string>

#include "recovery/scan_options.h"
#include "recovery/text_encoding.h"

class RegistryProfile;

struct DesktopSettings {
  bool keepDamaged = false;      // KeepDamaged
  bool readEverySector = false;  // ReadEverySector
  TextEncoding encoding;         // Encoding: its name ("bytes", "cp437", ...)
  bool writeMapfile = false;     // WriteMapfile: a mapfile of each scan beside its output file
  std::string lastOutput;        // LastOutput: full path; empty before the first choice

  bool operator==(const DesktopSettings&) const = default;
};

// Reads the values of kSettingsSection; an absent one, or an encoding of
// no known name, gives the default; any nonzero number is on.
void LoadDesktopSettings(const RegistryProfile& profile, DesktopSettings& settings);
// Writes them all. False when the profile could not be written.
bool SaveDesktopSettings(RegistryProfile& profile, const DesktopSettings& settings);

// The scan options a run starts with: `commandLine`'s for each option the
// command line gave (`given` holds their names, "--encoding", ...), the
// profile's `settings` for the others.
ScanOptions StartingScanOptions(const DesktopSettings& settings, const ScanOptions& commandLine,
                                const std::set<std::string>& given);
// Takes the values of `scan` that the profile keeps into `settings`.
void KeepScanOptions(const ScanOptions& scan, DesktopSettings& settings);
