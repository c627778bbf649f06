// LZHUF coding as TeleDisk's "advanced compression" does it (for tests and
// for writing TeleDisk files); DecodeLzhuf undoes it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

std::vector<std::uint8_t> EncodeLzhuf(std::span<const std::uint8_t> in);
