#include "settings/recovery_settings.h"

#include "platform/registry_profile.h"

void LoadRecoverySettings(const RegistryProfile& profile, RecoverySettings& s) {
  const std::string section = kSettingsSection;
  const RecoverySettings defaults;
  s.Alphabet = profile.GetProfileInt(section, "Alphabet", defaults.Alphabet);
  s.Numeric = profile.GetProfileInt(section, "Numeric", defaults.Numeric);
  s.Punctuation = profile.GetProfileInt(section, "Punctuation", defaults.Punctuation);
  s.WriteSec = profile.GetProfileInt(section, "WriteSec", defaults.WriteSec);
  s.MaxWordSize = profile.GetProfileInt(section, "MaxWordSize", defaults.MaxWordSize);
  s.MaxDirtyness = profile.GetProfileInt(section, "MaxDirtyness", defaults.MaxDirtyness);
  s.IgnoreChars = profile.GetProfileString(section, "IgnoreChars", defaults.IgnoreChars);
  s.MoreValid = profile.GetProfileString(section, "MoreValid", defaults.MoreValid);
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
