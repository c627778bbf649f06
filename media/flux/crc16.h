// CRC-16/CCITT as IBM PC floppy controllers compute it over the address
// marks, ID fields and data fields of an MFM track: polynomial 0x1021,
// register preset to 0xFFFF, bits most significant first, no final XOR.
#pragma once

#include <cstdint>
#include <span>

inline constexpr std::uint16_t kCrc16Preset = 0xFFFF;

// The CRC of `bytes` continued from `crc`. A field followed by its own
// (big-endian) CRC gives 0.
std::uint16_t Crc16Ccitt(std::span<const std::uint8_t> bytes, std::uint16_t crc = kCrc16Preset);
