// TeleDisk's 16-bit CRC: polynomial 0xA097, most significant bit first,
// preset 0. It guards the file header (all 16 bits), each track header and
// each sector's expanded data (the low 8 bits).
#pragma once

#include <cstdint>
#include <span>

constexpr std::uint16_t TeleDiskCrc(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0) {
  for (std::uint8_t byte : bytes) {
    crc = static_cast<std::uint16_t>(crc ^ byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>(crc & 0x8000 ? crc << 1 ^ 0xA097 : crc << 1);
    }
  }
  return crc;
}
