// TeleDisk's 16-bit CRC: polynomial 0xA097, most significant bit first,
// preset 0. It guards the file header (all 16 bits), each track header and
// each sector's expanded data (the low 8 bits).
#pragma once

#include <array>
#include <cstdint>
#include <span>

constexpr std::array<std::uint16_t, 256> TeleDiskCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < table.size(); ++i) {
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x8000 ? crc << 1 ^ 0xA097 : crc << 1;
    table[i] = static_cast<std::uint16_t>(crc);
  }
  return table;
}

inline constexpr std::array<std::uint16_t, 256> kTeleDiskCrcTable = TeleDiskCrcTable();

constexpr std::uint16_t TeleDiskCrc(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0) {
  for (std::uint8_t byte : bytes) {
    crc = static_cast<std::uint16_t>(crc << 8 ^ kTeleDiskCrcTable[(crc >> 8 ^ byte) & 0xFF]);
  }
  return crc;
}
