/*
 * Holds a table of PC floppy layouts and finds the one that has exactly a given number of bytes.
 */
#include "media/disk_geometry.h"

#include <array>

namespace {

constexpr std::array<DiskGeometry, 8> kPcFloppies{{
    {1, 40, 8, 512},   // 160 KB, single-sided
    {1, 40, 9, 512},   // 180 KB, single-sided
    {2, 40, 8, 512},   // 320 KB
    {2, 40, 9, 512},   // 360 KB
    {2, 80, 9, 512},   // 720 KB
    {2, 80, 15, 512},  // 1.2 MB
    kHighDensity1440,  // 1.44 MB
    {2, 80, 36, 512},  // 2.88 MB
}};

}  // namespace

std::span<const DiskGeometry> PcFloppyGeometries() { return kPcFloppies; }

std::optional<DiskGeometry> PcFloppyGeometryOfSize(std::uint64_t bytes) {
  for (const DiskGeometry& g : kPcFloppies) {
    // The sizes all differ, so at most one row matches: 368640 bytes is 2 * 40 * 9 * 512.
    if (ByteCount(g) == bytes) return g;
  }
  return std::nullopt;
}
