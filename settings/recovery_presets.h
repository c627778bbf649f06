// The three presets of the recovery settings. Each sets all eight values:
// the three character classes on, nothing ignored, no sector labels, and a
// word length, a dirtiness and the other valid characters of its own.
#pragma once

#include <cstdint>
#include <string>

#include "settings/recovery_settings.h"

struct RecoveryPreset {
  const char* name;  // as the preset list shows it
  std::int32_t maxWordSize;
  std::int32_t maxDirtyness;
  bool curlyQuotesAndDashes;  // MoreValid holds the seven bytes 0x91..0x97 (else empty)
};

inline constexpr int kPresetCount = 3;
inline constexpr RecoveryPreset kPresets[kPresetCount] = {
    {"Text (Low Tolerance)", 20, 3, true},
    {"Code (Medium Tolerance)", 30, 6, false},
    {"Anything (High Tolerance)", 50, 15, true},
};

// The settings preset `index` (0 to 2) gives.
RecoverySettings PresetSettings(int index);
