// The fixed geometry of a 1.44 MB floppy: 2 heads, 80 cylinders, 18 sectors
// of 512 bytes per track (1,474,560 bytes in all).
#pragma once

#include <cstdint>

struct DiskGeometry {
  std::uint16_t Heads = 2;
  std::uint16_t Cylinders = 80;
  std::uint16_t SectorsPerTrack = 18;
  std::uint32_t BytesPerSector = 512;
};
