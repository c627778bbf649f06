/*
 * Checks the profile round trip of DesktopSettings and how saved values merge with the command
 * line's. The fixture points a RegistryProfile at a file in a temporary directory; its tests fill
 * that file either as registry text or through the save functions, then read it back with Loaded.
 * The merge test needs no profile and works on plain structs.
 */
#include "ui/desktop_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/recovery_settings.h"
#include "platform/registry_profile.h"
#include "testing/temp_dir.h"

namespace {

// Tests append value lines to this header, each ended by CRLF. ReadEverySector coming back as true
// in the encoding test shows that the key is the one the profile reads.
const std::string kOptionsKey = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Options]\r\n";

class DesktopSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile_.SetRegistryKey(kProfileCompany);
    profile_.SetProfileName(kProfileName);
    profile_.SetFilePath(dir_ / "Scrivlet.reg");
  }
  DesktopSettings Loaded() const {
    DesktopSettings s;
    // Without stale values here, a load that skipped absent entries would look the same as one
    // that sets them to the defaults.
    s.keepDamaged = true;  // anything but the defaults
    s.lastOutput = "stale";
    LoadDesktopSettings(profile_, s);
    return s;
  }

  // Declared before profile_, so the directory is made first and removed last.
  ScopedTempDir dir_;
  RegistryProfile profile_;
};

TEST_F(DesktopSettingsTest, AnOlderProfileGivesTheDefaults) {
  WriteWholeFile(profile_.FilePath(), kOptionsKey + "\"Alphabet\"=dword:00000000\r\n");
  EXPECT_EQ(Loaded(), DesktopSettings{});
}

TEST_F(DesktopSettingsTest, SavedValuesComeBackAndLeaveTheEightAlone) {
  RecoverySettings eight;
  eight.Alphabet = 0;
  eight.MoreValid = "\x82";
  // Saved first, so that the desktop values are written into a key that already holds the eight.
  SaveRecoverySettings(profile_, eight);
  DesktopSettings saved;
  saved.keepDamaged = true;
  saved.readEverySector = true;
  saved.encoding = *TextEncodingByName("cp437");
  saved.writeMapfile = true;
  saved.lastOutput = "/home/anna/Briefe/r\xC3\xA9sum\xC3\xA9.txt";
  EXPECT_TRUE(SaveDesktopSettings(profile_, saved));
  EXPECT_EQ(Loaded(), saved);
  RecoverySettings back;
  LoadRecoverySettings(profile_, back);
  EXPECT_EQ(back, eight);
}

TEST_F(DesktopSettingsTest, AnEncodingOfNoKnownNameGivesBytes) {
  // The unknown encoding must not stop the other value from loading, and the 2 shows that on is
  // not limited to 1.
  WriteWholeFile(profile_.FilePath(), kOptionsKey + "\"Encoding\"=\"klingon\"\r\n\"ReadEverySector\"=dword:00000002\r\n");
  const DesktopSettings loaded = Loaded();
  EXPECT_EQ(loaded.encoding, TextEncoding{});
  EXPECT_TRUE(loaded.readEverySector);
}

TEST(DesktopStart, TheCommandLineOverridesTheProfileOptionByOption) {
  DesktopSettings profile;
  profile.keepDamaged = true;
  profile.readEverySector = true;
  profile.encoding = *TextEncodingByName("cp850");
  // Its two flags keep their defaults, false, while the profile has both true, so each result
  // tells which side won.
  ScanOptions commandLine;
  commandLine.encoding = *TextEncodingByName("macroman");
  commandLine.writeMapfile = "run.map";
  const struct {
    const char* name;
    std::set<std::string> given;
    bool keep, every;
    const char* encoding;
  } cases[] = {
      {"nothing given: the profile's", {}, true, true, "cp850"},
      {"--encoding given", {"--encoding"}, true, true, "macroman"},
      {"--damaged-sectors=skip given", {"--damaged-sectors"}, false, true, "cp850"},
      {"everything given", {"--damaged-sectors", "--read-every-sector", "--encoding"}, false, false, "macroman"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScanOptions start = StartingScanOptions(profile, commandLine, c.given);
    EXPECT_EQ(start.keepDamaged, c.keep);
    EXPECT_EQ(start.readEverySector, c.every);
    EXPECT_EQ(TextEncodingName(start.encoding), c.encoding);
    EXPECT_EQ(start.writeMapfile, "run.map");  // the command line's, for this run only
  }
}

}  // namespace
