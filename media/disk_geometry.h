// The layout of a floppy disk: heads, cylinders, sectors per track and the
// size of a sector. Drive A:'s source supplies it and the scan walks it; it
// is defined here and nowhere else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

struct DiskGeometry {
  std::uint16_t Heads = 2;
  std::uint16_t Cylinders = 80;
  std::uint16_t SectorsPerTrack = 18;
  std::uint32_t BytesPerSector = 512;

  bool operator==(const DiskGeometry&) const = default;
};

// The 1.44 MB high-density disk (2 heads, 80 cylinders, 18 sectors of 512
// bytes): what a disk of unknown layout is read as.
inline constexpr DiskGeometry kHighDensity1440{};

// Tracks on the disk: the scan's progress steps.
constexpr std::uint32_t TrackCount(const DiskGeometry& g) { return std::uint32_t{g.Heads} * g.Cylinders; }

// Sectors on the disk.
constexpr std::uint32_t SectorCount(const DiskGeometry& g) { return TrackCount(g) * g.SectorsPerTrack; }

// Bytes on the disk.
constexpr std::uint64_t ByteCount(const DiskGeometry& g) { return std::uint64_t{SectorCount(g)} * g.BytesPerSector; }

// The number of zero-based `sector` of track (cylinder, head) in image order,
// the order of a raw image file and of a ddrescue mapfile:
// (cylinder * Heads + head) * SectorsPerTrack + sector.
constexpr std::uint32_t ImageSectorNumber(const DiskGeometry& g, std::uint32_t cylinder, std::uint32_t head,
                                          std::uint32_t sector) {
  return (cylinder * g.Heads + head) * g.SectorsPerTrack + sector;
}

// The PC floppy layouts a raw image or a block device is recognised by, from
// its size in bytes: 160, 180, 320, 360, 720 KB, 1.2, 1.44 and 2.88 MB.
inline constexpr std::array<DiskGeometry, 8> kPcFloppyGeometries{{
    {1, 40, 8, 512},   // 160 KB, single-sided
    {1, 40, 9, 512},   // 180 KB, single-sided
    {2, 40, 8, 512},   // 320 KB
    {2, 40, 9, 512},   // 360 KB
    {2, 80, 9, 512},   // 720 KB
    {2, 80, 15, 512},  // 1.2 MB
    kHighDensity1440,  // 1.44 MB
    {2, 80, 36, 512},  // 2.88 MB
}};

// The PC floppy layout of exactly `bytes` bytes, if there is one.
constexpr std::optional<DiskGeometry> PcFloppyGeometryOfSize(std::uint64_t bytes) {
  for (const DiskGeometry& g : kPcFloppyGeometries) {
    if (ByteCount(g) == bytes) return g;
  }
  return std::nullopt;
}
