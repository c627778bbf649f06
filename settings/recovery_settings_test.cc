#include "settings/recovery_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/registry_profile.h"
#include "testing/reg_export.h"
#include "testing/temp_dir.h"

namespace {

const std::string kOptionsKey = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Options]\r\n";

// The "Text (Low Tolerance)" values, spelled out rather than taken from the
// record's initialisers, so that a wrong initialiser shows too.
RecoverySettings FirstRunSettings() {
  RecoverySettings s;
  s.Alphabet = 1;
  s.Numeric = 1;
  s.Punctuation = 1;
  s.WriteSec = 0;
  s.IgnoreChars = "";
  s.MoreValid = "\x91\x92\x93\x94\x95\x96\x97";
  s.MaxWordSize = 20;
  s.MaxDirtyness = 3;
  return s;
}

// Settings unlike the defaults in every field.
RecoverySettings Scrambled() {
  RecoverySettings s;
  s.Alphabet = -9;
  s.Numeric = 0;
  s.Punctuation = 99;
  s.WriteSec = 1;
  s.IgnoreChars = "zz";
  s.MoreValid = "";
  s.MaxWordSize = -1;
  s.MaxDirtyness = 1000;
  return s;
}

class RecoverySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    profile_.SetRegistryKey(kProfileCompany);
    profile_.SetProfileName(kProfileName);
    profile_.SetFilePath(dir_ / "Halvorn/Scrivlet.reg");
  }
  RecoverySettings Loaded() const {
    RecoverySettings s = Scrambled();
    LoadRecoverySettings(profile_, s);
    return s;
  }

  ScopedTempDir dir_;
  RegistryProfile profile_;
};

TEST_F(RecoverySettingsTest, FirstRunGetsTheDefaultsAndSavesAllEight) {
  EXPECT_EQ(Loaded(), FirstRunSettings());
  SaveRecoverySettings(profile_, Loaded());
  EXPECT_EQ(ReadWholeFile(profile_.FilePath()),
            kOptionsKey +
                "\"Alphabet\"=dword:00000001\r\n"
                "\"Numeric\"=dword:00000001\r\n"
                "\"Punctuation\"=dword:00000001\r\n"
                "\"WriteSec\"=dword:00000000\r\n"
                "\"MaxWordSize\"=dword:00000014\r\n"
                "\"MaxDirtyness\"=dword:00000003\r\n"
                "\"IgnoreChars\"=\"\"\r\n"
                "\"MoreValid\"=hex(1):91,92,93,94,95,96,97,00\r\n"
                "\r\n");
}

TEST_F(RecoverySettingsTest, StoredValuesAreTakenAsStored) {
  WriteWholeFile(dir_ / "stored.reg",
                 kOptionsKey +
                     "\"Alphabet\"=dword:00000007\r\n"
                     "\"Punctuation\"=dword:00000000\r\n"
                     "\"MaxWordSize\"=dword:000001f4\r\n"
                     "\"MaxDirtyness\"=dword:fffffffb\r\n"
                     "\"IgnoreChars\"=\"\"\r\n"
                     "\"MoreValid\"=\"\"\r\n");
  profile_.SetFilePath(dir_ / "stored.reg");
  RecoverySettings expected = FirstRunSettings();
  expected.Alphabet = 7;  // any nonzero value is on, and stays as it is
  expected.Punctuation = 0;
  expected.MaxWordSize = 500;  // beyond what Advanced Options accepts
  expected.MaxDirtyness = -5;
  expected.MoreValid = "";  // stored empty is not absent
  EXPECT_EQ(Loaded(), expected);  // Numeric and WriteSec are absent: defaults
}

TEST_F(RecoverySettingsTest, SavedSettingsComeBackExactly) {
  RecoverySettings saved;
  saved.Alphabet = 0;
  saved.Numeric = 7;
  saved.Punctuation = -1;
  saved.WriteSec = 1;
  for (int b = 1; b <= 0xFF; ++b) saved.IgnoreChars += static_cast<char>(b);
  saved.MoreValid = "\"\\\r\n\x91 ";
  saved.MaxWordSize = 2147483647;
  saved.MaxDirtyness = -2147483647 - 1;
  SaveRecoverySettings(profile_, saved);
  EXPECT_EQ(Loaded(), saved);

  // The next run saves what it loaded, unchanged.
  const std::string file = ReadWholeFile(profile_.FilePath());
  SaveRecoverySettings(profile_, Loaded());
  EXPECT_EQ(ReadWholeFile(profile_.FilePath()), file);
}

// The settings as Windows' registry editor exports them (Version 5.00, in
// UTF-16LE): loaded, and saved back without a byte changed.
TEST_F(RecoverySettingsTest, RegeditsExportLoadsAndSavesUnchanged) {
  const std::string exported =
      kUtf16LeBom + Utf16LeOf(u"Windows Registry Editor Version 5.00\r\n\r\n"
                              u"[HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Options]\r\n"
                              u"\"Alphabet\"=dword:00000001\r\n"
                              u"\"Numeric\"=dword:00000000\r\n"
                              u"\"Punctuation\"=dword:00000001\r\n"
                              u"\"WriteSec\"=dword:00000001\r\n"
                              u"\"MaxWordSize\"=dword:00000030\r\n"
                              u"\"MaxDirtyness\"=dword:00000006\r\n"
                              u"\"IgnoreChars\"=\"{}\"\r\n"
                              u"\"MoreValid\"=\"\u2018\u2019\u00E9\"\r\n"
                              u"\r\n");
  std::filesystem::create_directories(dir_ / "Halvorn");
  WriteWholeFile(profile_.FilePath(), exported);
  RecoverySettings expected = FirstRunSettings();
  expected.Numeric = 0;
  expected.WriteSec = 1;
  expected.MaxWordSize = 48;
  expected.MaxDirtyness = 6;
  expected.IgnoreChars = "{}";
  expected.MoreValid = "\x91\x92\xE9";
  EXPECT_EQ(Loaded(), expected);
  SaveRecoverySettings(profile_, Loaded());
  EXPECT_EQ(ReadWholeFile(profile_.FilePath()), exported);
}

TEST_F(RecoverySettingsTest, FailedSaveKeepsWhatTheProfileHeld) {
  SaveRecoverySettings(profile_, Scrambled());
  // A profile in a folder that cannot be made: nothing is saved, nothing breaks.
  RegistryProfile broken = profile_;
  broken.SetFilePath(profile_.FilePath() + "/cannot/be/here.reg");
  SaveRecoverySettings(broken, FirstRunSettings());
  EXPECT_EQ(Loaded(), Scrambled());
}

// A profile whose first save fails at its last step, as when the folder
// fills up or is taken away while the settings are saved.
class FirstSaveFails : public RegistryProfile {
 protected:
  bool Rename(const std::string& from, const std::string& to) override {
    if (!failed_) {
      failed_ = true;
      return false;
    }
    return RegistryProfile::Rename(from, to);
  }

 private:
  bool failed_ = false;
};

TEST_F(RecoverySettingsTest, SettingsAreSavedWholeOrNotAtAll) {
  SaveRecoverySettings(profile_, Scrambled());
  FirstSaveFails failing;
  failing.SetRegistryKey(kProfileCompany);
  failing.SetProfileName(kProfileName);
  failing.SetFilePath(profile_.FilePath());
  failing.SetNoticeHandler([](const std::string&) {});
  SaveRecoverySettings(failing, FirstRunSettings());
  EXPECT_EQ(Loaded(), Scrambled());
}

}  // namespace
