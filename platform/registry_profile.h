// The user's profile: named integer and string values grouped in sections,
// kept under HKEY_CURRENT_USER\Software\<company>\<application>\<section>.
// On this platform the keys live in a text file in the Windows registry
// export format (see platform/reg_file.h and platform/reg_file_form.h),
// which regedit can import: $XDG_CONFIG_HOME/<company>/<application>.reg, or
// under ~/.config when the variable is unset, empty or not an absolute path.
// Both of regedit's export forms are read ("REGEDIT4" in the ANSI code page,
// "Windows Registry Editor Version 5.00" in UTF-16LE or UTF-8), and a file
// is written back in the form it was read in; a new file is "REGEDIT4".
//
// Reads never fail: a value that is absent or cannot be read (no file, an
// unreadable or malformed file, a value of the wrong type, a value cut short,
// a string with a character beyond Windows-1252) yields the default. A stored
// empty string is a value and reads as empty. When a value appears more than
// once, the last well-formed one counts. Key and value names match without
// regard to ASCII case. The object remembers how it found the file
// (FileState) and, when it could not use it, tells the user once.
//
// Writes replace the file atomically (new file, flush, rename over the old)
// and keep every value and key that is not theirs; malformed lines and
// comments are dropped. A failed write leaves the old file whole and returns
// false. A file is never written over when it could not be read: when it
// cannot be read at all (no permission, not a plain file) the write fails
// and leaves it alone; when it was read but is not a registry export file
// (or is too large to be a profile) it is first moved aside to
// "<file>.unreadable" (or "<file>.unreadable-2" and so on) and a new profile
// is written. Each call reads or writes the file anew; nothing is cached.
// Reading and writing take time close to linear in the file's size.
//
// On Windows the keys are the registry's own (registry_profile_win32.cc):
// integers are REG_DWORD values and strings REG_SZ, there is no file
// (FilePath() is empty, SetFilePath changes nothing), and FileState() tells
// whether the key of the section last read or written was there (kRead),
// was not (kAbsent) or could not be opened (kUnreadable). What both keep
// the same (names, the single-value calls, notices) is in
// registry_profile_common.cc.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

// Windows' own header makes these names macros for its INI-file calls: the
// header comes first, so that here and after it the names are the profile's.
#ifdef _WIN32
#include <windows.h>
#endif
#undef GetProfileInt
#undef GetProfileString
#undef WriteProfileString

struct RegValue;

// How the profile file stood when it was last read or written.
enum class ProfileFileState {
  kNotLookedAt,    // nothing read or written yet
  kAbsent,         // no file, or one with nothing in it: every value has its default
  kRead,           // read and understood
  kUnreadable,     // there, but could not be read: never written over
  kNotUnderstood,  // not a registry export file, or too large for one: moved aside by the next write
};

class RegistryProfile {
 public:
  RegistryProfile() = default;
  virtual ~RegistryProfile() = default;
  RegistryProfile(const RegistryProfile&) = default;
  RegistryProfile& operator=(const RegistryProfile&) = default;

  // The company key ("Halvorn") and the profile name ("Scrivlet"); together
  // they choose the registry key and the file.
  void SetRegistryKey(const std::string& company);
  void SetProfileName(const std::string& application);
  // Uses `path` as the profile file instead of the one under XDG_CONFIG_HOME.
  void SetFilePath(const std::string& path);

  // The file the values are kept in; empty when there is none to use (no
  // profile name, or no home folder to be found).
  std::string FilePath() const;
  // HKEY_CURRENT_USER\Software\<company>\<application>\<section>; the
  // application's own key when `section` is empty.
  std::string KeyName(const std::string& section) const;
  // Where the values are kept, as the user would look for them: the file
  // (FilePath()), or on Windows the application's registry key.
  std::string Location() const;

  int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const;
  std::string GetProfileString(const std::string& section, const std::string& entry,
                               const std::string& defaultValue) const;
  // Integers are stored as 32-bit two's complement (REG_DWORD), so negative
  // values come back unchanged. Strings are byte strings (REG_SZ) in
  // Windows-1252, as are section and entry names: every byte 0x01..0xFF
  // survives a save and load, in every form of file; as with the C-string
  // call this stands for, a string is stored up to its first NUL byte.
  // An empty `entry` is the key's default value. Section and entry names
  // holding a CR, LF or NUL byte cannot be stored (false).
  bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
  bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);

  // A string of text in UTF-8 (a file's name), which may hold any
  // character. On Windows the REG_SZ value holds its characters, as other
  // programs read them; the file keeps it as WriteProfileString keeps bytes,
  // as it always has. Either way it reads back as it was written.
  std::string GetProfileText(const std::string& section, const std::string& entry,
                             const std::string& defaultValue) const;
  bool WriteProfileText(const std::string& section, const std::string& entry, const std::string& value);

  // Several values of one section at once, for a record read or saved as a
  // whole: the file is read, or replaced, once for all of them.
  struct Value {
    std::string entry;
    std::variant<int, std::string> data;  // an integer or a string, as above
  };
  // Sets each value's `data`, which holds its default, as GetProfileInt or
  // GetProfileString (by the default's type) would.
  void GetProfileValues(const std::string& section, std::vector<Value>& values) const;
  // Writes all the values in one replacement of the file. False, writing
  // none, when any of them cannot be stored or the file cannot be written.
  bool WriteProfileValues(const std::string& section, const std::vector<Value>& values);

  // How the file stood at the last read or write through this object.
  ProfileFileState FileState() const { return state_; }
  // Why the file could not be used, as a phrase for the user ("Permission
  // denied"), when FileState() is kUnreadable or kNotUnderstood; else empty.
  const std::string& FileProblem() const { return problem_; }

  // Receives the notices for the user: that the file could not be read, and
  // what a write did about it or why a write failed. Each notice is given
  // once per object. Without a handler notices go to standard error as
  // "<program>: <notice>".
  using NoticeHandler = std::function<void(const std::string& notice)>;
  void SetNoticeHandler(NoticeHandler handler);

 protected:
  // The last step of a save: moves the finished new file `from` over the
  // profile file `to`. Tests override it to fail or stop there.
  virtual bool Rename(const std::string& from, const std::string& to);

 private:
  struct Reading;
  Reading Read(const std::string& path) const;
  const RegValue* Find(const Reading& reading, const std::string& section, const std::string& entry) const;
  int IntOf(const RegValue* value, int defaultValue) const;
  std::string StringOf(const RegValue* value, const std::string& defaultValue) const;
  bool Write(const std::string& section, const std::vector<std::pair<std::string, RegValue>>& values);
  void Notice(const std::string& notice) const;

  std::string company_;
  std::string application_;
  std::string filePath_;
  NoticeHandler noticeHandler_;
  mutable ProfileFileState state_ = ProfileFileState::kNotLookedAt;
  mutable std::string problem_;
  mutable std::set<std::string> noticesGiven_;
};
