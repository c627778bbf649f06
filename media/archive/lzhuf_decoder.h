// Decoding of TeleDisk's "advanced compression" (TeleDisk 2.0 and later):
// LZHUF over everything after the file header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Decodes `in` into `out` until the input runs out. False when the output
// would pass `limit` bytes. The coder pads its last byte with zero bits,
// which may decode as a few bytes more: the data must say where it ends.
bool DecodeLzhuf(std::span<const std::uint8_t> in, std::size_t limit, std::vector<std::uint8_t>& out);
