// The LZSS half of LZHUF as TeleDisk's "advanced compression" uses it: a
// 4096-byte window preset to spaces, symbols 0-255 for bytes and 256-313
// for matches of 3-60 bytes, each match followed by its 12-bit distance
// back (less one). A distance's upper 6 bits go as a fixed prefix code of
// 3 to 8 bits, its lower 6 bits as they are.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kLzhufWindow = 4096;
inline constexpr int kLzhufLongestMatch = 60;
inline constexpr int kLzhufShortestMatch = 3;
inline constexpr std::uint8_t kLzhufWindowFill = ' ';
// Where the first byte goes in the window.
inline constexpr int kLzhufFirstPosition = kLzhufWindow - kLzhufLongestMatch;
// The symbol of a match of `length` bytes.
constexpr int LzhufMatchSymbol(int length) { return 256 + length - kLzhufShortestMatch; }

// The prefix code of a distance's upper 6 bits: `bits` left-aligned in a byte.
struct LzhufPrefix {
  std::uint8_t bits = 0;
  std::uint8_t length = 0;
};

// The codes in order of the upper bits: 1 of 3 bits, 3 of 4, 8 of 5, 12 of
// 6, 24 of 7 and 16 of 8, assigned canonically.
constexpr std::array<LzhufPrefix, 64> LzhufPrefixes() {
  constexpr int kCountOfLength[9] = {0, 0, 0, 1, 3, 8, 12, 24, 16};
  std::array<LzhufPrefix, 64> codes{};
  int code = 0;
  int upper = 0;
  for (int length = 3; length <= 8; ++length) {
    for (int n = 0; n < kCountOfLength[length]; ++n, ++upper, ++code) {
      codes[upper] = {static_cast<std::uint8_t>(code << (8 - length)), static_cast<std::uint8_t>(length)};
    }
    code <<= 1;
  }
  return codes;
}
inline constexpr std::array<LzhufPrefix, 64> kLzhufPrefixes = LzhufPrefixes();

// For each byte, the upper bits whose prefix code it begins with.
constexpr std::array<std::uint8_t, 256> LzhufPrefixDecoder() {
  std::array<std::uint8_t, 256> upperOf{};
  for (int upper = 0; upper < 64; ++upper) {
    const LzhufPrefix p = kLzhufPrefixes[upper];
    for (int rest = 0; rest < (1 << (8 - p.length)); ++rest) upperOf[p.bits | rest] = static_cast<std::uint8_t>(upper);
  }
  return upperOf;
}
inline constexpr std::array<std::uint8_t, 256> kLzhufUpperOfByte = LzhufPrefixDecoder();
