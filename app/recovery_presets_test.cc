/*
 * Compares each preset with a whole RecoverySettings, so a stray change to any field shows up, not
 * only to the three that the table names.
 */
#include "app/recovery_presets.h"

#include <gtest/gtest.h>

namespace {

TEST(RecoveryPresetsTest, TextIsTheDefaults) { EXPECT_EQ(PresetSettings(0), RecoverySettings{}); }

TEST(RecoveryPresetsTest, EveryPresetSetsAllEightValues) {
  struct Case {
    std::int32_t maxWord, maxDirt;
    std::string moreValid;
  };
  const Case cases[kPresetCount] = {{20, 3, "\x91\x92\x93\x94\x95\x96\x97"}, {30, 6, ""},
                                    {50, 15, "\x91\x92\x93\x94\x95\x96\x97"}};
  for (int i = 0; i < kPresetCount; ++i) {
    // Starts from the defaults, so the fields not assigned below must keep their default values in
    // every preset.
    RecoverySettings expected;
    expected.MaxWordSize = cases[i].maxWord;
    expected.MaxDirtyness = cases[i].maxDirt;
    expected.MoreValid = cases[i].moreValid;
    EXPECT_EQ(PresetSettings(i), expected) << kPresets[i].name;
  }
}

}  // namespace
