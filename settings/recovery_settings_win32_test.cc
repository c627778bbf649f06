// The eight settings in the Windows registry: their value names and types
// under the Options key, as another program (regedit, reg query) sees them.
#include <windows.h>
#undef GetProfileInt
#undef GetProfileString
#undef WriteProfileString

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "settings/recovery_settings.h"
#include "platform/registry_profile.h"

namespace {

class RecoverySettingsWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // A company key of the test's own, so that a real profile is never touched.
    company_ = "ScrivletTest" + std::to_string(std::random_device()());
    profile_.SetRegistryKey(company_);
    profile_.SetProfileName(kProfileName);
  }
  // Removes the test's company key with all below it; the result is ignored, since a test that
  // saved nothing has no key to delete.
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + Wide(company_)).c_str()); }
  // Widens byte by byte, which is right for ASCII names only.
  static std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
  std::wstring OptionsKey() const {
    return L"Software\\" + Wide(company_) + L"\\" + Wide(kProfileName) + L"\\" + Wide(kSettingsSection);
  }
  DWORD Dword(const wchar_t* name) const {
    // A marker unlike the expected values, because EXPECT_EQ lets the function go on and return
    // after a failed read.
    DWORD value = 0xDEADBEEF;
    DWORD size = sizeof value;
    // The RRF_RT flag makes the call fail on a value of another type, so the registry type is
    // checked along with the number.
    EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER, OptionsKey().c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size),
              ERROR_SUCCESS)
        << "REG_DWORD " << std::string(name, name + wcslen(name));
    return value;
  }
  std::wstring Text(const wchar_t* name) const {
    // Zero-filled, so a failed read returns an empty string; `size` counts bytes, not characters.
    wchar_t text[64] = {};
    DWORD size = sizeof text;
    EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER, OptionsKey().c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size),
              ERROR_SUCCESS)
        << "REG_SZ " << std::string(name, name + wcslen(name));
    return text;
  }

  std::string company_;
  RegistryProfile profile_;
};

TEST_F(RecoverySettingsWin32Test, FirstRunGetsTheDefaultsAndSavesAllEight) {
  RecoverySettings loaded;
  // Differs from the default, so the check after loading shows that the load replaced it.
  loaded.MaxWordSize = -1;
  LoadRecoverySettings(profile_, loaded);
  EXPECT_EQ(loaded.MaxWordSize, 20);
  EXPECT_EQ(profile_.FileState(), ProfileFileState::kAbsent);

  SaveRecoverySettings(profile_, loaded);
  EXPECT_EQ(Dword(L"Alphabet"), 1u);
  EXPECT_EQ(Dword(L"Numeric"), 1u);
  EXPECT_EQ(Dword(L"Punctuation"), 1u);
  EXPECT_EQ(Dword(L"WriteSec"), 0u);
  EXPECT_EQ(Dword(L"MaxWordSize"), 20u);
  EXPECT_EQ(Dword(L"MaxDirtyness"), 3u);
  EXPECT_EQ(Text(L"IgnoreChars"), L"");
  // The registry holds UTF-16, so the default's bytes come back as the characters they stand for
  // in Windows-1252: 0x91 as U+2018, 0x97 as U+2014.
  EXPECT_EQ(Text(L"MoreValid"), L"\u2018\u2019\u201c\u201d\u2022\u2013\u2014") << "the curly quotes and dashes";
}

TEST_F(RecoverySettingsWin32Test, StoredValuesAreTakenAsStored) {
  RecoverySettings saved;
  saved.Alphabet = 0;
  saved.WriteSec = 1;
  saved.MaxDirtyness = 100;
  // 0xA7 lies outside ASCII, so this value also tests the conversion to UTF-16 and back.
  saved.IgnoreChars = "#\xA7";
  saved.MoreValid = "";  // emptied, as the Code preset does: not the default again
  SaveRecoverySettings(profile_, saved);

  // A new record holds the defaults, and each value saved above differs from its default, so the
  // checks pass only if the load replaced all five.
  RecoverySettings loaded;
  LoadRecoverySettings(profile_, loaded);
  EXPECT_EQ(loaded.Alphabet, 0);
  EXPECT_EQ(loaded.WriteSec, 1);
  EXPECT_EQ(loaded.MaxDirtyness, 100);
  EXPECT_EQ(loaded.IgnoreChars, "#\xA7");
  EXPECT_EQ(loaded.MoreValid, "");
  EXPECT_EQ(profile_.FileState(), ProfileFileState::kRead);
}

}  // namespace
