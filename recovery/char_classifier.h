// The byte classifier: whether one byte read from the disk may belong to
// recovered text. RecoverySettings::IsValidChar applies the rules directly;
// CharClassTable answers the same question from a table built once per scan.
#pragma once

#include <array>
#include <cstdint>

#include "settings/recovery_settings.h"

// Whitespace: the four bytes that end a word.
inline bool IsWhitespaceByte(std::uint8_t b) { return b == 0x20 || b == 0x09 || b == 0x0A || b == 0x0D; }

// ASCII punctuation: 0x21-0x2F, 0x3A-0x40, 0x5B-0x60, 0x7B-0x7E.
inline bool IsPunctuationByte(std::uint8_t b) {
  return (b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) ||
         (b >= 0x7B && b <= 0x7E);
}

// IsValidChar's answer for all 256 byte values under one set of settings.
// Identical to the rules for every byte.
class CharClassTable {
 public:
  explicit CharClassTable(const RecoverySettings& settings);
  bool IsValid(std::uint8_t b) const { return valid_[b]; }

 private:
  std::array<bool, 256> valid_{};
};
