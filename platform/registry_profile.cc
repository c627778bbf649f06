#include "platform/registry_profile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/reg_file.h"
#include "platform/unicode_text.h"

namespace {

// Far above any real profile; keeps a wrong path (a huge file) from being read whole.
constexpr std::size_t kMaxProfileBytes = 4 << 20;

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.config";
}

RegFile Load(const std::string& path) {
  RegFile file;
  std::string text;
  if (!path.empty() && ReadRegularFile(path, kMaxProfileBytes, text)) file.Parse(text);
  return file;
}

}  // namespace

void RegistryProfile::SetRegistryKey(const std::string& company) { company_ = company; }
void RegistryProfile::SetProfileName(const std::string& application) { application_ = application; }
void RegistryProfile::SetFilePath(const std::string& path) { filePath_ = path; }

std::string RegistryProfile::FilePath() const {
  if (!filePath_.empty()) return filePath_;
  if (application_.empty()) return {};
  const std::string base = ConfigFolder();
  if (base.empty()) return {};
  return base + "/" + (company_.empty() ? "" : company_ + "/") + application_ + ".reg";
}

std::string RegistryProfile::KeyName(const std::string& section) const {
  std::string key = "HKEY_CURRENT_USER\\Software\\";
  if (!company_.empty()) key += company_ + "\\";
  key += application_;
  if (!section.empty()) key += "\\" + section;
  return key;
}

int RegistryProfile::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const {
  const RegFile file = Load(FilePath());
  const RegValue* value = file.Find(Cp1252ToUtf8(KeyName(section)), Cp1252ToUtf8(entry));
  if (value == nullptr || value->kind != RegValue::Kind::kDword) return defaultValue;
  return static_cast<int>(static_cast<std::int32_t>(value->dword));
}

std::string RegistryProfile::GetProfileString(const std::string& section, const std::string& entry,
                                              const std::string& defaultValue) const {
  const RegFile file = Load(FilePath());
  const RegValue* value = file.Find(Cp1252ToUtf8(KeyName(section)), Cp1252ToUtf8(entry));
  std::string bytes;
  if (value == nullptr || value->kind != RegValue::Kind::kString || !Utf8ToCp1252(value->bytes, bytes)) {
    return defaultValue;
  }
  return bytes;
}

bool RegistryProfile::WriteProfileInt(const std::string& section, const std::string& entry, int value) {
  return Write(section, entry, RegValue::Dword(static_cast<std::uint32_t>(value)));
}

bool RegistryProfile::WriteProfileString(const std::string& section, const std::string& entry,
                                         const std::string& value) {
  return Write(section, entry, RegValue::String(Cp1252ToUtf8(value.substr(0, value.find('\0')))));
}

bool RegistryProfile::Rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RegistryProfile::Write(const std::string& section, const std::string& entry, const RegValue& value) {
  const std::string path = FilePath();
  if (path.empty()) return false;
  RegFile file = Load(path);
  if (!file.Set(Cp1252ToUtf8(KeyName(section)), Cp1252ToUtf8(entry), value)) return false;
  if (!CreateDirectories(ParentFolder(path))) return false;
  return ReplaceFileAtomically(path, file.Serialize(),
                               [this](const std::string& from, const std::string& to) { return Rename(from, to); });
}
