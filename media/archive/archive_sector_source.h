// Drive A: served from a sector archive (ImageDisk, TeleDisk, CopyQM): the
// disk the archive recorded, with each sector's data and status as the
// archive kept them. The layout comes from the recorded tracks:
//   - Heads and Cylinders: one more than the highest recorded head and
//     cylinder (for cylinders, at least RecordedDisk::minCylinders).
//   - SectorsPerTrack: the most distinct sector ids recorded on one track.
//   - BytesPerSector: the size most sectors have (of sizes equally common,
//     the larger).
// A track's sector index s is its s-th distinct id in ascending order, so
// sectors are found by id in any interleave. Then:
//   - A track recorded twice is one track holding the sectors of both.
//   - An id recorded more than once on a track is one sector: its first
//     copy read cleanly, else its first damaged copy, else no data.
//   - A sector smaller than BytesPerSector reads as its bytes then zeros; a
//     larger one as its first BytesPerSector bytes.
//   - An index past a track's last sector, a track the archive does not
//     hold, or a sector recorded without data reads as kNoData.
// Every attempt at a sector gives the same answer: an archive holds one read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/archive/recorded_disk.h"
#include "media/disk_geometry.h"
#include "media/sector_source.h"

class ArchiveSectorSource : public SectorSource {
 public:
  // Serves `disk`. Null when it holds no sector, or lays out a disk larger
  // than kMaxArchiveDataBytes; then `error` says why in words that follow
  // the file's name ("holds no sectors").
  static std::unique_ptr<ArchiveSectorSource> Create(RecordedDisk disk, std::string* error);

  DiskGeometry Geometry() const override { return geometry_; }
  SectorStatus ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector, int attempt,
                          std::uint8_t* out) override;

  // The reader's notes, then where the disk departs from its layout (short
  // or missing tracks, sectors of another size, ids recorded twice), a few
  // words each; empty for a regular disk.
  const std::vector<std::string>& Notes() const { return notes_; }

 private:
  explicit ArchiveSectorSource(RecordedDisk disk) : disk_(std::move(disk)) {}
  // Works out the layout; false (with `error`) when it is too large.
  bool Lay(std::string* error);

  RecordedDisk disk_;
  DiskGeometry geometry_{};
  // The sector at index s of track (c, h), at (c * Heads + h) * SectorsPerTrack + s;
  // null past the track's last sector.
  std::vector<const RecordedSector*> slots_;
  std::vector<std::string> notes_;
};
