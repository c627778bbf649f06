// Reading the little- and big-endian integers of image headers from bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Bytes 34 12 give 0x1234. Neither reader here checks bounds, so the caller must ensure the last
// byte lies inside the span.
inline std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  // Widened before shifting, since a top byte of 0x80 or more would not fit in an int.
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline std::uint16_t Be16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
