#include "settings/recovery_presets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RecoveryPresetsTest, TextIsTheDefaults) { EXPECT_EQ(PresetSettings(0), RecoverySettings{}); }

// The preset table spelled out, all eight values of each preset: the one
// place the tests state it. Other tests compare with PresetSettings.
TEST(RecoveryPresetsTest, EveryPresetSetsAllEightValues) {
  const std::string quotesAndDashes = "\x91\x92\x93\x94\x95\x96\x97";
  struct Case {
    const char* name;
    std::int32_t maxWord, maxDirt;
    std::string moreValid;
  };
  const Case cases[kPresetCount] = {
      {"Text (Low Tolerance)", 20, 3, quotesAndDashes},
      {"Code (Medium Tolerance)", 30, 6, ""},
      {"Anything (High Tolerance)", 50, 15, quotesAndDashes},
  };
  for (int i = 0; i < kPresetCount; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(kPresets[i].name, c.name);
    const RecoverySettings s = PresetSettings(i);
    EXPECT_EQ(s.Alphabet, 1);
    EXPECT_EQ(s.Numeric, 1);
    EXPECT_EQ(s.Punctuation, 1);
    EXPECT_EQ(s.WriteSec, 0);
    EXPECT_EQ(s.IgnoreChars, "");
    EXPECT_EQ(s.MoreValid, c.moreValid);
    EXPECT_EQ(s.MaxWordSize, c.maxWord);
    EXPECT_EQ(s.MaxDirtyness, c.maxDirt);
  }
}

}  // namespace
