/*
 * Keeps the values in one text file and makes each get or write a whole-file operation. Both begin
 * with Read, which sorts the file into a ProfileFileState and parses it. A get then looks its
 * values up with Find and converts them with IntOf or StringOf; Write changes the parsed copy and
 * swaps it in for the old file. Callers' names and strings are Windows-1252, the parsed file's are
 * UTF-8. Read is const but sets state_ and problem_, so even a get changes the object.
 */
#include "platform/registry_profile.h"

#include <errno.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/reg_file.h"
#include "platform/unicode_text.h"

namespace {

// Far above any real profile, even a UTF-16 export of a whole key tree;
// keeps a wrong path (a huge file) from being read whole.
constexpr std::size_t kMaxProfileBytes = 16 << 20;
constexpr const char* kTooLarge = "it is larger than 16 MiB";
// What a file that is not a profile is renamed to, after its own name.
constexpr const char* kAsideSuffix = ".unreadable";

// HOME counts only when it is an absolute path; otherwise the user database is asked by real user
// id. An empty result means neither gave an absolute path.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    // pw_dir points into `buffer`, so the path has to be copied into the returned string before
    // the buffer goes.
    return found->pw_dir;
  }
  return {};
}

std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const std::string home = HomeFolder();
  // An empty home must stay empty: with "/.config" added it would name a folder at the root.
  return home.empty() ? std::string() : home + "/.config";
}

// Nothing but a byte-order mark and blanks: a file with nothing to lose.
bool HoldsNothing(const std::string& bytes) {
  std::string_view rest = bytes;
  for (std::string_view bom : {"\xEF\xBB\xBF", "\xFF\xFE"}) {
    if (rest.starts_with(bom)) rest.remove_prefix(bom.size());
  }
  // The length 5 keeps the NUL in the set. With it the four bytes of a UTF-16LE CR LF, 0D 00 0A
  // 00, count as blank.
  return rest.find_first_not_of(std::string_view(" \t\r\n\0", 5)) == rest.npos;
}

}  // namespace

struct RegistryProfile::Reading {
  ProfileFileState state = ProfileFileState::kAbsent;
  RegFile file;
  std::string problem;
};

std::string RegistryProfile::FilePath() const {
  if (!filePath_.empty()) return filePath_;
  if (application_.empty()) return {};
  const std::string base = ConfigFolder();
  if (base.empty()) return {};
  return base + "/" + (company_.empty() ? "" : company_ + "/") + application_ + ".reg";
}

std::string RegistryProfile::Location() const { return FilePath(); }

RegistryProfile::Reading RegistryProfile::Read(const std::string& path) const {
  Reading r;
  std::string bytes;
  int error = 0;
  // With no path the file counts as missing, without a look at the disk.
  switch (path.empty() ? FileRead::kMissing : ReadRegularFile(path, kMaxProfileBytes, bytes, &error)) {
    case FileRead::kRead:
      if (HoldsNothing(bytes)) break;
      r.state = r.file.Parse(bytes, &r.problem) ? ProfileFileState::kRead : ProfileFileState::kNotUnderstood;
      break;
    case FileRead::kMissing:
      break;
    case FileRead::kNotPlainFile:
      r = {ProfileFileState::kUnreadable, {}, "it is not a plain file"};
      break;
    case FileRead::kTooLarge:
      r = {ProfileFileState::kNotUnderstood, {}, kTooLarge};
      break;
    case FileRead::kFailed:
      r = {ProfileFileState::kUnreadable, {}, std::strerror(error)};
      break;
  }
  state_ = r.state;
  problem_ = r.problem;
  // A missing or blank file leaves `problem` empty and so gives no notice.
  if (!r.problem.empty()) Notice("cannot read the profile " + path + " (" + r.problem + "); defaults are used instead");
  return r;
}

const RegValue* RegistryProfile::Find(const Reading& reading, const std::string& section,
                                      const std::string& entry) const {
  return reading.file.Find(Cp1252ToUtf8(KeyName(section)), Cp1252ToUtf8(entry));
}

int RegistryProfile::IntOf(const RegValue* value, int defaultValue) const {
  if (value == nullptr || value->kind != RegValue::Kind::kDword) return defaultValue;
  // Goes through int32_t so that the top bit becomes the sign: 0xfffffffb gives -5.
  return static_cast<int>(static_cast<std::int32_t>(value->dword));
}

std::string RegistryProfile::StringOf(const RegValue* value, const std::string& defaultValue) const {
  std::string bytes;
  if (value == nullptr || value->kind != RegValue::Kind::kString || !Utf8ToCp1252(value->bytes, bytes)) {
    return defaultValue;
  }
  return bytes;
}

void RegistryProfile::GetProfileValues(const std::string& section, std::vector<Value>& values) const {
  const Reading r = Read(FilePath());
  for (Value& v : values) {
    // `value` points into `r`, which has to live until the loop is done.
    const RegValue* value = Find(r, section, v.entry);
    if (int* number = std::get_if<int>(&v.data)) {
      *number = IntOf(value, *number);
    } else {
      std::string& text = std::get<std::string>(v.data);
      text = StringOf(value, text);
    }
  }
}

std::string RegistryProfile::GetProfileText(const std::string& section, const std::string& entry,
                                            const std::string& defaultValue) const {
  return GetProfileString(section, entry, defaultValue);
}

bool RegistryProfile::WriteProfileText(const std::string& section, const std::string& entry,
                                       const std::string& value) {
  return WriteProfileString(section, entry, value);
}

bool RegistryProfile::Rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RegistryProfile::Write(const std::string& section,
                            const std::vector<std::pair<std::string, RegValue>>& values) {
  const std::string path = FilePath();
  if (path.empty()) {
    Notice("cannot save the profile: there is no home folder to keep it in");
    return false;
  }
  // The file is read again here so that the save starts from what it holds now, other programs'
  // values included.
  Reading r = Read(path);
  if (r.state == ProfileFileState::kUnreadable) {
    Notice("the profile " + path + " is left as it is: nothing is saved in a file that cannot be read");
    return false;
  }
  const std::string key = Cp1252ToUtf8(KeyName(section));
  for (const auto& [entry, value] : values) {
    // A refused name returns before the disk is touched, so either all values are saved or none.
    if (!r.file.Set(key, Cp1252ToUtf8(entry), value)) return false;
  }
  if (!CreateDirectories(ParentFolder(path))) {
    Notice("cannot save the profile " + path + ": its folder cannot be made (" + std::strerror(errno) + ")");
    return false;
  }
  std::string keptAs;
  // Comes after the name checks and the folder, so that those failures leave the unreadable file
  // under its own name.
  if (r.state == ProfileFileState::kNotUnderstood && !MoveAside(path, kAsideSuffix, keptAs)) {
    Notice("the profile " + path + " cannot be moved aside (" + std::strerror(errno) +
           "), so it is left as it is and nothing is saved");
    return false;
  }
  std::string error;
  // The lambda leads back to the virtual Rename, so an override decides the last step.
  if (!ReplaceFileAtomically(path, r.file.Serialize(),
                             [this](const std::string& from, const std::string& to) { return Rename(from, to); },
                             &error)) {
    Notice("cannot save the profile " + path + " (" + error + ")" +
           (keptAs.empty() ? "" : "; the file that was there is kept as " + keptAs));
    return false;
  }
  if (!keptAs.empty()) Notice("the profile " + path + " that could not be read is kept as " + keptAs);
  state_ = ProfileFileState::kRead;
  problem_.clear();
  return true;
}
