// How long a run of one byte is, eight bytes at a time: the filters pass
// over runs (zeros, a format's fill) in one go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// How many of the `size` bytes from `p` (at least one) equal p[0].
inline std::size_t RunLength(const std::uint8_t* p, std::size_t size) {
  const std::uint64_t pattern = 0x0101010101010101ull * p[0];
  std::size_t n = 1;
  while (n + 8 <= size) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, p + n, 8);
    if (eight != pattern) break;
    n += 8;
  }
  while (n < size && p[n] == p[0]) ++n;
  return n;
}
