/*
 * Moves DesktopSettings between memory, the registry profile and a run's ScanOptions. Loading
 * falls back value by value to a default-constructed DesktopSettings, and saving writes each value
 * in the form loading reads. The two scan functions copy just the three scan fields, so the
 * mapfile flag and the last output path stay out of ScanOptions.
 */
#include "ui/desktop_settings.h"

#include "settings/recovery_settings.h"
#include "platform/registry_profile.h"

void LoadDesktopSettings(const RegistryProfile& profile, DesktopSettings& s) {
  const std::string section = kSettingsSection;
  const DesktopSettings defaults;
  s.keepDamaged = profile.GetProfileInt(section, "KeepDamaged", defaults.keepDamaged) != 0;
  s.readEverySector = profile.GetProfileInt(section, "ReadEverySector", defaults.readEverySector) != 0;
  const std::string encoding = profile.GetProfileString(section, "Encoding", TextEncodingName(defaults.encoding));
  // An unknown name yields no encoding, so the default takes its place and the load goes on.
  s.encoding = TextEncodingByName(encoding).value_or(defaults.encoding);
  s.writeMapfile = profile.GetProfileInt(section, "WriteMapfile", defaults.writeMapfile) != 0;
  s.lastOutput = profile.GetProfileText(section, "LastOutput", defaults.lastOutput);
}

bool SaveDesktopSettings(RegistryProfile& profile, const DesktopSettings& s) {
  const std::string section = kSettingsSection;
  bool ok = profile.WriteProfileInt(section, "KeepDamaged", s.keepDamaged ? 1 : 0);
  // The write stands before "&& ok" so that it runs even after an earlier one failed; with ok
  // first, one failure would skip the remaining values.
  ok = profile.WriteProfileInt(section, "ReadEverySector", s.readEverySector ? 1 : 0) && ok;
  ok = profile.WriteProfileString(section, "Encoding", TextEncodingName(s.encoding)) && ok;
  ok = profile.WriteProfileInt(section, "WriteMapfile", s.writeMapfile ? 1 : 0) && ok;
  ok = profile.WriteProfileText(section, "LastOutput", s.lastOutput) && ok;
  return ok;
}

ScanOptions StartingScanOptions(const DesktopSettings& settings, const ScanOptions& commandLine,
                                const std::set<std::string>& given) {
  // Starting from a copy keeps the fields the profile has no say in, such as writeMapfile.
  ScanOptions scan = commandLine;
  if (!given.contains("--damaged-sectors")) scan.keepDamaged = settings.keepDamaged;
  if (!given.contains("--read-every-sector")) scan.readEverySector = settings.readEverySector;
  if (!given.contains("--encoding")) scan.encoding = settings.encoding;
  return scan;
}

void KeepScanOptions(const ScanOptions& scan, DesktopSettings& settings) {
  settings.keepDamaged = scan.keepDamaged;
  settings.readEverySector = scan.readEverySector;
  settings.encoding = scan.encoding;
}
