// What the profile does the same on every system: its names and keys, the
// single-value calls (one value read or written as a record of one), and
// the notices to the user. Where the values are kept is each system's own:
// registry_profile.cc (a .reg file) and registry_profile_win32.cc (the
// registry).
#include "platform/registry_profile.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/reg_file.h"
#include "platform/system/environment.h"
#include "platform/unicode_text.h"

namespace {

RegValue DwordValue(int value) { return RegValue::Dword(static_cast<std::uint32_t>(value)); }

// A string is stored up to its first NUL byte, in UTF-8.
RegValue StringValue(const std::string& value) {
  return RegValue::String(Cp1252ToUtf8(value.substr(0, value.find('\0'))));
}

}  // namespace

void RegistryProfile::SetRegistryKey(const std::string& company) { company_ = company; }
void RegistryProfile::SetProfileName(const std::string& application) { application_ = application; }
void RegistryProfile::SetFilePath(const std::string& path) { filePath_ = path; }
void RegistryProfile::SetNoticeHandler(NoticeHandler handler) { noticeHandler_ = std::move(handler); }

std::string RegistryProfile::KeyName(const std::string& section) const {
  std::string key = "HKEY_CURRENT_USER\\Software\\";
  if (!company_.empty()) key += company_ + "\\";
  key += application_;
  if (!section.empty()) key += "\\" + section;
  return key;
}

int RegistryProfile::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const {
  std::vector<Value> values = {{entry, defaultValue}};
  GetProfileValues(section, values);
  return std::get<int>(values[0].data);
}

std::string RegistryProfile::GetProfileString(const std::string& section, const std::string& entry,
                                              const std::string& defaultValue) const {
  std::vector<Value> values = {{entry, defaultValue}};
  GetProfileValues(section, values);
  return std::get<std::string>(values[0].data);
}

bool RegistryProfile::WriteProfileInt(const std::string& section, const std::string& entry, int value) {
  return Write(section, {{entry, DwordValue(value)}});
}

bool RegistryProfile::WriteProfileString(const std::string& section, const std::string& entry,
                                         const std::string& value) {
  return Write(section, {{entry, StringValue(value)}});
}

bool RegistryProfile::WriteProfileValues(const std::string& section, const std::vector<Value>& values) {
  std::vector<std::pair<std::string, RegValue>> stored;
  for (const Value& v : values) {
    const int* number = std::get_if<int>(&v.data);
    stored.emplace_back(v.entry, number != nullptr ? DwordValue(*number) : StringValue(std::get<std::string>(v.data)));
  }
  return Write(section, stored);
}

void RegistryProfile::Notice(const std::string& notice) const {
  if (!noticesGiven_.insert(notice).second) return;
  if (noticeHandler_) {
    noticeHandler_(notice);
  } else {
    std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), notice.c_str());
  }
}
