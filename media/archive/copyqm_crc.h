// CopyQM's data check: CRC-32 (reflected polynomial 0xEDB88320, preset 0)
// as CopyQM computes it, with its table index cut to 6 bits; 0 in the header
// of an old image, which has none.
#pragma once

#include <array>
#include <cstdint>
#include <span>

constexpr std::array<std::uint32_t, 64> CopyQmCrcTable() {
  std::array<std::uint32_t, 64> table{};
  for (std::uint32_t i = 0; i < table.size(); ++i) {
    std::uint32_t entry = i;
    for (int bit = 0; bit < 8; ++bit) entry = entry & 1 ? entry >> 1 ^ 0xEDB88320u : entry >> 1;
    table[i] = entry;
  }
  return table;
}

inline constexpr std::array<std::uint32_t, 64> kCopyQmCrcTable = CopyQmCrcTable();

constexpr std::uint32_t CopyQmCrc(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0) {
  for (std::uint8_t byte : bytes) crc = kCopyQmCrcTable[(crc ^ byte) & 0x3F] ^ crc >> 8;
  return crc;
}
