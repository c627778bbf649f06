// RecoverySettings: the eight options that steer a recovery, in the order the
// application object declares them, with their defaults (the "Text (Low
// Tolerance)" preset). Loaded from the profile once at start and saved once
// at exit; values are taken exactly as stored, unvalidated.
#pragma once

#include <cstdint>
#include <string>

class RegistryProfile;

// The seven Windows-1252 bytes 0x91..0x97: curly quotes, bullet, en and em dash.
inline const std::string kDefaultMoreValid = "\x91\x92\x93\x94\x95\x96\x97";

struct RecoverySettings {
  std::int32_t Alphabet = 1;     // letters 0x40-0x5A, 0x61-0x7A are valid
  std::int32_t Numeric = 1;      // digits are valid
  std::int32_t Punctuation = 1;  // ASCII punctuation is valid and counts as dirt
  std::int32_t WriteSec = 0;     // label the output with sector positions
  std::string IgnoreChars;       // bytes never valid
  std::string MoreValid = kDefaultMoreValid;  // bytes always valid unless ignored
  std::int32_t MaxWordSize = 20;   // longest word written, in bytes
  std::int32_t MaxDirtyness = 3;   // most punctuation bytes a written word may hold

  // The character classifier: true when byte `ch` may belong to recovered
  // text under these settings. Pure; defined with the classifier.
  bool IsValidChar(char ch) const;

  bool operator==(const RecoverySettings&) const = default;
};

// The program's profile, whatever its executable is called: the company key
// and profile name that choose its registry key and file
// (HKEY_CURRENT_USER\Software\Halvorn\Scrivlet, ~/.config/Halvorn/Scrivlet.reg).
inline constexpr const char* kProfileCompany = "Halvorn";
inline constexpr const char* kProfileName = "Scrivlet";

// Section of the profile holding the settings.
inline constexpr const char* kSettingsSection = "Options";

// Reads the eight values (six integers, then the two strings) from one
// reading of the profile; an absent value yields its default, a stored one
// is taken as is.
void LoadRecoverySettings(const RegistryProfile& profile, RecoverySettings& settings);
// Writes all eight values, in the same order, in one replacement of the
// profile: all of them or, when that fails, none. Failures are not reported.
void SaveRecoverySettings(RegistryProfile& profile, const RecoverySettings& settings);
