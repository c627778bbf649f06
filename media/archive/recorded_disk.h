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

// The most sector data an archive may hold, and the largest disk it may lay
// out (a 2.88 MB disk holds under 3 MB): more means the file is corrupt, and
// reading on would only exhaust memory, or fill the output with a disk no
// drive ever held. A sector given as one byte repeated counts at its size.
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
  // The bytes of every sector given data through SetData or SetFill.
  std::size_t dataBytes = 0;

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
  // False when the sectors given data so far would hold more than
  // kMaxArchiveDataBytes.
  bool SetData(RecordedSector& sector, std::span<const std::uint8_t> bytes) {
    if (!Count(bytes.size())) return false;
    sector.filled =
        !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == bytes[0]; });
    if (!sector.filled) return AddData(bytes, sector.offset);
    sector.fill = bytes[0];
    return true;
  }

  // Gives `sector` (of `sector.size` bytes) the data `fill` repeated. False
  // as SetData.
  bool SetFill(RecordedSector& sector, std::uint8_t fill) {
    if (!Count(sector.size)) return false;
    sector.filled = true;
    sector.fill = fill;
    return true;
  }

  // Adds `bytes` to dataBytes; false when that would pass kMaxArchiveDataBytes.
  bool Count(std::size_t bytes) {
    if (bytes > kMaxArchiveDataBytes - dataBytes) return false;
    dataBytes += bytes;
    return true;
  }
};
