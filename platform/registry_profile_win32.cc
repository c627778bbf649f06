// The profile on Windows: the registry itself. Each section is the key
// HKEY_CURRENT_USER\Software\<company>\<application>\<section>, integers are
// REG_DWORD values and strings REG_SZ values. Names and strings are the
// program's Windows-1252 bytes, passed to the registry's wide calls as the
// characters they stand for. There is no file: FilePath() is empty and
// SetFilePath changes nothing.
#include "platform/registry_profile.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

#include "platform/reg_file.h"
#include "platform/system/win32_text.h"
#include "platform/unicode_text.h"

namespace {

// Windows-1252 bytes as the characters they stand for, and back; false when
// a character has no byte there.
std::wstring WideFromCp1252(const std::string& bytes) { return WideFromUtf8(Cp1252ToUtf8(bytes)); }
bool Cp1252FromWide(const std::wstring& wide, std::string& bytes) { return Utf8ToCp1252(Utf8FromWide(wide), bytes); }

bool StorableName(const std::string& name) { return name.find_first_of(std::string("\r\n\0", 3)) == std::string::npos; }

// The key path below HKEY_CURRENT_USER of KeyName(section).
std::wstring SubKey(const std::string& keyName) {
  const std::string root = "HKEY_CURRENT_USER\\";
  return WideFromCp1252(keyName.substr(root.size()));
}

}  // namespace

struct RegistryProfile::Reading {};

std::string RegistryProfile::FilePath() const { return {}; }

std::string RegistryProfile::Location() const { return KeyName(""); }

namespace {

// Opens the section's key for reading, noting how the profile stood: a
// missing key holds no saved values (kAbsent), one that cannot be opened is
// unreadable.
class SectionKey {
 public:
  SectionKey(const RegistryProfile& profile, const std::string& section, ProfileFileState& state,
             std::string& problem) {
    const LONG status =
        ::RegOpenKeyExW(HKEY_CURRENT_USER, SubKey(profile.KeyName(section)).c_str(), 0, KEY_QUERY_VALUE, &key_);
    if (status == ERROR_FILE_NOT_FOUND) {
      key_ = nullptr;
      state = ProfileFileState::kAbsent;
      problem.clear();
      return;
    }
    if (status != ERROR_SUCCESS) {
      key_ = nullptr;
      state = ProfileFileState::kUnreadable;
      problem = SystemErrorText(static_cast<unsigned long>(status));
      return;
    }
    state = ProfileFileState::kRead;
    problem.clear();
  }
  ~SectionKey() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  SectionKey(const SectionKey&) = delete;
  SectionKey& operator=(const SectionKey&) = delete;

  // The value's type and bytes; false when it is absent or cannot be read.
  bool Query(const std::string& entry, DWORD& type, std::vector<BYTE>& data) const {
    if (key_ == nullptr) return false;
    const std::wstring name = WideFromCp1252(entry);
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD size = static_cast<DWORD>(data.size());
      const LONG status = ::RegQueryValueExW(key_, name.c_str(), nullptr, &type, data.data(), &size);
      if (status == ERROR_SUCCESS) {
        data.resize(size);
        return true;
      }
      if (status != ERROR_MORE_DATA) return false;
      data.resize(size);  // the value grew meanwhile: ask again
    }
    return false;
  }

 private:
  HKEY key_ = nullptr;
};

// The entry's REG_DWORD value; the default when it is absent or another type.
int IntFrom(const SectionKey& key, const std::string& entry, int defaultValue) {
  DWORD type = 0;
  std::vector<BYTE> data(sizeof(DWORD));
  if (!key.Query(entry, type, data) || type != REG_DWORD || data.size() != sizeof(DWORD)) return defaultValue;
  const std::uint32_t value = data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t{data[3]} << 24);
  return static_cast<int>(static_cast<std::int32_t>(value));
}

// The entry's REG_SZ value, up to its first NUL; nothing when it is absent
// or another type.
std::optional<std::wstring> WideFrom(const SectionKey& key, const std::string& entry) {
  DWORD type = 0;
  std::vector<BYTE> data(256);
  if (!key.Query(entry, type, data) || type != REG_SZ) return std::nullopt;
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
  text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
  return text;
}

// The entry's REG_SZ value as Windows-1252 bytes; the default when it is
// absent, another type, or holds a character that has no such byte.
std::string StringFrom(const SectionKey& key, const std::string& entry, const std::string& defaultValue) {
  const std::optional<std::wstring> text = WideFrom(key, entry);
  std::string bytes;
  return text && Cp1252FromWide(*text, bytes) ? bytes : defaultValue;
}

}  // namespace

std::string RegistryProfile::GetProfileText(const std::string& section, const std::string& entry,
                                            const std::string& defaultValue) const {
  const SectionKey key(*this, section, state_, problem_);
  if (state_ == ProfileFileState::kUnreadable) {
    Notice("cannot read the profile " + KeyName(section) + " (" + problem_ + "); defaults are used instead");
  }
  const std::optional<std::wstring> text = WideFrom(key, entry);
  return text ? Utf8FromWide(*text) : defaultValue;
}

bool RegistryProfile::WriteProfileText(const std::string& section, const std::string& entry,
                                       const std::string& value) {
  return Write(section, {{entry, RegValue::String(value.substr(0, value.find('\0')))}});
}

void RegistryProfile::GetProfileValues(const std::string& section, std::vector<Value>& values) const {
  const SectionKey key(*this, section, state_, problem_);
  if (state_ == ProfileFileState::kUnreadable) {
    Notice("cannot read the profile " + KeyName(section) + " (" + problem_ + "); defaults are used instead");
  }
  for (Value& v : values) {
    if (int* number = std::get_if<int>(&v.data)) {
      *number = IntFrom(key, v.entry, *number);
    } else {
      std::string& text = std::get<std::string>(v.data);
      text = StringFrom(key, v.entry, text);
    }
  }
}

bool RegistryProfile::Rename(const std::string& from, const std::string& to) {
  return ::MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// Every name is checked before anything is written, so that a value that
// cannot be stored writes none; the registry has no replacement of a key's
// values in one step, so a failure of the registry itself part way (which
// the key just created or opened for writing makes unlikely) can leave the
// values before it written.
bool RegistryProfile::Write(const std::string& section,
                            const std::vector<std::pair<std::string, RegValue>>& values) {
  if (application_.empty() || !StorableName(section)) return false;
  for (const auto& value : values) {
    if (!StorableName(value.first)) return false;
  }
  const std::string keyName = KeyName(section);
  HKEY key = nullptr;
  LONG status = ::RegCreateKeyExW(HKEY_CURRENT_USER, SubKey(keyName).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_SET_VALUE, nullptr, &key, nullptr);
  for (auto it = values.begin(); status == ERROR_SUCCESS && it != values.end(); ++it) {
    const RegValue& value = it->second;
    const DWORD dword = value.dword;
    const std::wstring text = WideFromUtf8(value.bytes);
    const bool isDword = value.kind == RegValue::Kind::kDword;
    const auto* data = isDword ? reinterpret_cast<const BYTE*>(&dword) : reinterpret_cast<const BYTE*>(text.c_str());
    const DWORD size = static_cast<DWORD>(isDword ? sizeof dword : (text.size() + 1) * sizeof(wchar_t));
    status = ::RegSetValueExW(key, WideFromCp1252(it->first).c_str(), 0, isDword ? REG_DWORD : REG_SZ, data, size);
  }
  if (key != nullptr) ::RegCloseKey(key);
  if (status != ERROR_SUCCESS) {
    Notice("cannot save the profile " + keyName + " (" + SystemErrorText(static_cast<unsigned long>(status)) + ")");
    return false;
  }
  state_ = ProfileFileState::kRead;
  problem_.clear();
  return true;
}
