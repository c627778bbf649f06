// Test helper: recovery settings drawn at random, biased towards the values
// that stress the classifier and the word filter (switches off or set to odd
// nonzero values, empty and crowded byte lists, out-of-range word sizes).
#pragma once

#include <climits>
#include <cstdint>
#include <random>
#include <string>

#include "settings/recovery_settings.h"

inline std::string RandomByteList(std::mt19937& rng) {
  static const char kChars[] = " \t\n\r.,!@eE0\x7f\x80\x91\x97\xe9\xff\x01\0";  // the last one a zero byte
  static const std::string kInteresting(kChars, sizeof kChars - 1);
  std::string list;
  const int length = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                         ? 0
                         : std::uniform_int_distribution<int>(1, 12)(rng);
  for (int i = 0; i < length; ++i) {
    if (rng() % 2 == 0) {
      list.push_back(kInteresting[rng() % kInteresting.size()]);
    } else {
      list.push_back(static_cast<char>(rng() % 256));  // may be a zero byte
    }
  }
  return list;
}

inline RecoverySettings RandomSettings(std::mt19937& rng) {
  static const std::int32_t kSwitches[] = {0, 1, 0, 1, 7, -1};
  static const std::int32_t kWordSizes[] = {20, 20, 0, 1, 2, 5, 100, -1, -20, INT_MIN, INT_MAX, INT_MAX - 1,
                                            1474560, 1474561, 3000000};
  static const std::int32_t kDirtyness[] = {3, 3, 0, 1, 2, 10, -1, INT_MIN, INT_MAX};
  auto pick = [&rng](const auto& values) {
    return values[rng() % (sizeof(values) / sizeof(values[0]))];
  };
  RecoverySettings s;
  s.Alphabet = pick(kSwitches);
  s.Numeric = pick(kSwitches);
  s.Punctuation = pick(kSwitches);
  s.WriteSec = pick(kSwitches);
  s.IgnoreChars = rng() % 2 == 0 ? std::string() : RandomByteList(rng);
  s.MoreValid = rng() % 3 == 0 ? kDefaultMoreValid : RandomByteList(rng);
  s.MaxWordSize = pick(kWordSizes);
  s.MaxDirtyness = pick(kDirtyness);
  return s;
}
