// Helpers for tests that need disk images: images whose every sector says
// which it is. The temporary directory and whole-file helpers are in
// testing/temp_dir.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

// Byte `i` of sector `sector` in a stamped image: the first two bytes hold
// the sector number (little-endian), the rest a pattern that differs from
// sector to sector.
inline std::uint8_t StampedByte(std::uint32_t sector, std::uint32_t i) {
  if (i == 0) return static_cast<std::uint8_t>(sector);
  if (i == 1) return static_cast<std::uint8_t>(sector >> 8);
  return static_cast<std::uint8_t>((sector * 7 + i * 13) % 251);
}

// An image of `bytes` bytes, stamped sector by sector (the last may be cut).
inline std::vector<std::uint8_t> StampedImage(std::size_t bytes) {
  std::vector<std::uint8_t> image(bytes);
  for (std::size_t i = 0; i < bytes; ++i) {
    image[i] = StampedByte(static_cast<std::uint32_t>(i / 512), static_cast<std::uint32_t>(i % 512));
  }
  return image;
}

// True when `data` holds the 512 bytes of stamped sector `sector`.
inline bool IsStampedSector(const std::uint8_t* data, std::uint32_t sector) {
  for (std::uint32_t i = 0; i < 512; ++i) {
    if (data[i] != StampedByte(sector, i)) return false;
  }
  return true;
}
