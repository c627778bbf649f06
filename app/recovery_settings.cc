/*
 * Carries the recovery settings between memory and the profile, one key per field, all in one
 * section. Loading and saving must use the same key names and types, or a saved value would not be
 * found again.
 */
#include "app/recovery_settings.h"

#include "platform/registry_profile.h"

// Overwrites all eight fields, whatever s held before. The last argument of each call is the value
// used when the key is absent; 20 and 3 match what the first preset is expected to hold.
void LoadRecoverySettings(const RegistryProfile& profile, RecoverySettings& s) {
  const std::string section = kSettingsSection;
  s.Alphabet = profile.GetProfileInt(section, "Alphabet", 1);
  s.Numeric = profile.GetProfileInt(section, "Numeric", 1);
  s.Punctuation = profile.GetProfileInt(section, "Punctuation", 1);
  s.WriteSec = profile.GetProfileInt(section, "WriteSec", 0);
  s.MaxWordSize = profile.GetProfileInt(section, "MaxWordSize", 20);
  s.MaxDirtyness = profile.GetProfileInt(section, "MaxDirtyness", 3);
  s.IgnoreChars = profile.GetProfileString(section, "IgnoreChars", "");
  s.MoreValid = profile.GetProfileString(section, "MoreValid", kDefaultMoreValid);
}

void SaveRecoverySettings(RegistryProfile& profile, const RecoverySettings& s) {
  const std::string section = kSettingsSection;
  profile.WriteProfileInt(section, "Alphabet", s.Alphabet);
  profile.WriteProfileInt(section, "Numeric", s.Numeric);
  profile.WriteProfileInt(section, "Punctuation", s.Punctuation);
  profile.WriteProfileInt(section, "WriteSec", s.WriteSec);
  profile.WriteProfileInt(section, "MaxWordSize", s.MaxWordSize);
  profile.WriteProfileInt(section, "MaxDirtyness", s.MaxDirtyness);
  profile.WriteProfileString(section, "IgnoreChars", s.IgnoreChars);
  profile.WriteProfileString(section, "MoreValid", s.MoreValid);
}
