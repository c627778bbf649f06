// A disk as a sector archive recorded it: for each track the archive holds,
// the sectors found on it in the order they were recorded, each with its id,
// its size, how it was read and its data. The readers of ImageDisk, TeleDisk
// and CopyQM files fill one in; ArchiveSectorSource serves it as drive A:.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/sector_source.h"

// The most sector data an archive may hold (a 2.88 MB disk holds under
// 3 MB): more means the file is corrupt, and reading on would only exhaust
// memory.
inline constexpr std::size_t kMaxArchiveDataBytes = 16u << 20;

// The most track records an archive may hold (two sides of 256 cylinders,
// recorded up to four times over).
inline constexpr std::size_t kMaxArchiveTracks = 2048;

// One sector as the archive recorded it.
struct RecordedSector {
  std::uint8_t id = 0;     // the sector number R of its ID field
  SectorStatus status = SectorStatus::kNoData;
  std::uint32_t size = 0;  // bytes; 0 when the archive does not say
  // The data (unless kNoData): `size` copies of `fill` when `filled`, else
  // `size` bytes at `offset` of RecordedDisk::data.
  bool filled = false;
  std::uint8_t fill = 0;
  std::size_t offset = 0;
};

// One track record: the sectors of (cylinder, head), in recorded order.
struct RecordedTrack {
  std::uint8_t cylinder = 0;
  std::uint8_t head = 0;
  std::vector<RecordedSector> sectors;
};

// A note of a count: "1 track holds" / "3 tracks hold", then `rest`.
inline std::string Counted(std::size_t n, const char* one, const char* many, const std::string& rest) {
  return std::to_string(n) + " " + (n == 1 ? one : many) + " " + rest;
}

struct RecordedDisk {
  std::vector<RecordedTrack> tracks;
  std::vector<std::uint8_t> data;  // the bytes of the sectors that are not `filled`
  // Cylinders the disk has beyond those recorded (a CopyQM image leaves out
  // the unused ones at the end): the geometry covers at least this many.
  std::uint16_t minCylinders = 0;
  // What the reader noticed that does not stop the read, a few words each
  // ("3 sectors fail the archive's own check"); shown to the user in one line.
  std::vector<std::string> notes;

  // Appends `bytes` to `data` and returns their offset. False when that
  // would pass kMaxArchiveDataBytes.
  bool AddData(std::span<const std::uint8_t> bytes, std::size_t& offset) {
    if (bytes.size() > kMaxArchiveDataBytes - data.size()) return false;
    offset = data.size();
    data.insert(data.end(), bytes.begin(), bytes.end());
    return true;
  }

  // Gives `sector` the data `bytes`: a byte repeated (as most sectors of a
  // disk are, blank) is kept as its fill, anything else added to `data`.
  // False when that would pass kMaxArchiveDataBytes.
  bool SetData(RecordedSector& sector, std::span<const std::uint8_t> bytes) {
    sector.filled =
        !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == bytes[0]; });
    if (!sector.filled) return AddData(bytes, sector.offset);
    sector.fill = bytes[0];
    return true;
  }
};
