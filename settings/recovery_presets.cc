/*
 * Builds a full settings record from one kPresets row; the index is used unchecked, so callers
 * keep it in range.
 */
#include "settings/recovery_presets.h"

RecoverySettings PresetSettings(int index) {
  const RecoveryPreset& p = kPresets[index];
  RecoverySettings s;
  s.Alphabet = 1;
  s.Numeric = 1;
  s.Punctuation = 1;
  s.IgnoreChars.clear();
  s.MaxWordSize = p.maxWordSize;
  s.MaxDirtyness = p.maxDirtyness;
  s.WriteSec = 0;
  s.MoreValid = p.curlyQuotesAndDashes ? kDefaultMoreValid : std::string();
  return s;
}
