// The user's profile: named integer and string values grouped in sections,
// kept under HKEY_CURRENT_USER\Software\<company>\<application>\<section>.
// On this platform the key lives in a text file in the Windows registry
// export format ("REGEDIT4"), $XDG_CONFIG_HOME/<company>/<application>.reg
// (~/.config when the variable is unset), which regedit can import.
//
// Reads never fail: a value that is absent or cannot be read (no file, an
// unreadable or malformed file, a value of the wrong type) yields the default.
// Writes replace the file atomically (new file, flush, rename over the old)
// and keep every value and key that is not theirs; a failed write leaves the
// old file whole and returns false.
#pragma once

#include <string>

class RegistryProfile {
 public:
  RegistryProfile() = default;

  // The company key ("Halvorn") and the profile name ("Scrivlet"); together
  // they choose the registry key and the file.
  void SetRegistryKey(const std::string& company);
  void SetProfileName(const std::string& application);
  // Uses `path` as the profile file instead of the one under XDG_CONFIG_HOME.
  void SetFilePath(const std::string& path);

  // The file the values are kept in.
  std::string FilePath() const;
  // HKEY_CURRENT_USER\Software\<company>\<application>\<section>
  std::string KeyName(const std::string& section) const;

  int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const;
  std::string GetProfileString(const std::string& section, const std::string& entry,
                               const std::string& defaultValue) const;
  // Strings are byte strings: every byte 0x01..0xFF survives a save and load.
  bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
  bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);

 private:
  std::string company_;
  std::string application_;
  std::string filePath_;
};
