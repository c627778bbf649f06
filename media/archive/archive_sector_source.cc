/*
 * Turns the tracks of a RecordedDisk, which may come in any order, into a regular grid of
 * cylinders, heads and sectors, and answers reads from it. Create refuses a disk without sectors
 * and then has Lay merge repeated tracks and ids, derive the geometry, fill `slots_` and collect
 * the notes, once. ReadSector afterwards is a bounds check, a lookup and a copy. The slots point
 * into `disk_`, which therefore must not change after Lay has run.
 */
#include "media/archive/archive_sector_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace {

// Used when no recorded sector has a size above 0, which keeps BytesPerSector from being 0.
constexpr std::uint32_t kUnknownSectorSize = 512;

// Which copy of a sector recorded more than once is read: the lowest wins.
int Preference(SectorStatus status) {
  switch (status) {
    case SectorStatus::kGood:
      return 0;
    case SectorStatus::kCrcError:
      return 1;
    case SectorStatus::kNoData:
      break;
  }
  return 2;
}

}  // namespace

std::unique_ptr<ArchiveSectorSource> ArchiveSectorSource::Create(RecordedDisk disk, std::string* error) {
  // True for a disk with no tracks as well as for one whose tracks are all empty.
  const bool empty = std::all_of(disk.tracks.begin(), disk.tracks.end(),
                                 [](const RecordedTrack& t) { return t.sectors.empty(); });
  if (empty) {
    if (error) *error = "holds no sectors";
    return nullptr;
  }
  // The disk moves into the object before Lay runs, because Lay stores pointers to the sectors of
  // `disk_`.
  std::unique_ptr<ArchiveSectorSource> source(new ArchiveSectorSource(std::move(disk)));
  if (!source->Lay(error)) return nullptr;
  return source;
}

bool ArchiveSectorSource::Lay(std::string* error) {
  // Each recorded (cylinder, head), with the copy read for each id, in id order.
  std::map<std::pair<int, int>, std::map<std::uint8_t, const RecordedSector*>> tracks;
  std::map<std::uint32_t, std::size_t> sectorsOfSize;
  std::size_t repeats = 0;
  int lastCylinder = 0;
  int lastHead = 0;
  for (const RecordedTrack& track : disk_.tracks) {
    // Creates the entry even for a track without sectors, so such a track later counts as short,
    // not as missing.
    auto& ids = tracks[{track.cylinder, track.head}];
    lastCylinder = std::max<int>(lastCylinder, track.cylinder);
    lastHead = std::max<int>(lastHead, track.head);
    for (const RecordedSector& sector : track.sectors) {
      // Counted before repeated ids are merged, so each copy adds to its size's count.
      if (sector.size > 0) ++sectorsOfSize[sector.size];
      auto [it, first] = ids.try_emplace(sector.id, &sector);
      if (first) continue;
      ++repeats;
      // Strictly less, so the earlier copy stays on a tie. A damaged copy (1) gives way to a later
      // clean one (0), but not to a second damaged one.
      if (Preference(sector.status) < Preference(it->second->status)) it->second = &sector;
    }
  }

  std::size_t mostSectors = 0;
  for (const auto& [place, ids] : tracks) mostSectors = std::max(mostSectors, ids.size());
  std::uint32_t usualSize = kUnknownSectorSize;
  std::size_t usualCount = 0;
  for (const auto& [size, count] : sectorsOfSize) {
    if (count >= usualCount) {  // ascending sizes: the larger wins a tie
      usualSize = size;
      usualCount = count;
    }
  }
  geometry_.Heads = static_cast<std::uint16_t>(lastHead + 1);
  geometry_.Cylinders = static_cast<std::uint16_t>(std::max<int>(lastCylinder + 1, disk_.minCylinders));
  // Fits in 16 bits: ids are 8-bit keys, so a track has at most 256 distinct ones.
  geometry_.SectorsPerTrack = static_cast<std::uint16_t>(mostSectors);
  geometry_.BytesPerSector = usualSize;
  // Must come before the slots are allocated, since their number follows from this geometry.
  if (ByteCount(geometry_) > kMaxArchiveDataBytes) {
    if (error) {
      *error = "lays out a disk of " + std::to_string(geometry_.Cylinders) + " cylinders, " +
               std::to_string(geometry_.Heads) + " heads and " + std::to_string(mostSectors) + " sectors of " +
               std::to_string(usualSize) + " bytes, larger than any floppy disk";
    }
    return false;
  }

  slots_.assign(SectorCount(geometry_), nullptr);
  std::size_t shortTracks = 0;
  std::size_t smaller = 0;
  std::size_t larger = 0;
  for (const auto& [place, ids] : tracks) {
    if (ids.size() < mostSectors) ++shortTracks;
    const auto [cylinder, head] = place;
    std::uint32_t index = ImageSectorNumber(geometry_, static_cast<std::uint32_t>(cylinder),
                                            static_cast<std::uint32_t>(head), 0);
    // The map yields ids in ascending order, which makes the slot position the sector index: ids
    // 200, 0 and 17 land as 17 at index 1 and 200 at index 2. The slots a short track does not
    // reach stay null.
    for (const auto& [id, sector] : ids) {
      slots_[index++] = sector;
      if (sector->status == SectorStatus::kNoData) continue;
      if (sector->size < usualSize) ++smaller;
      if (sector->size > usualSize) ++larger;
    }
  }
  // Counts gaps up to the highest recorded cylinder and head, leaving out cylinders added by
  // `minCylinders`. Four tracks on cylinders 0 and 2 with two heads give 3 * 2 - 4 = 2.
  const std::size_t missingTracks = std::size_t(lastCylinder + 1) * std::size_t(lastHead + 1) - tracks.size();

  notes_ = disk_.notes;
  const std::string sectors = std::to_string(mostSectors) + " sectors";
  const std::string bytes = std::to_string(usualSize) + " bytes";
  if (missingTracks > 0) {
    notes_.push_back(Counted(missingTracks, "track is", "tracks are", "missing (read as unreadable)"));
  }
  if (shortTracks > 0) {
    notes_.push_back(Counted(shortTracks, "track holds", "tracks hold",
                             "fewer than " + sectors + " (the sectors they lack read as unreadable)"));
  }
  if (smaller > 0) {
    notes_.push_back(Counted(smaller, "sector holds", "sectors hold", "fewer than " + bytes + " (zeros follow)"));
  }
  if (larger > 0) {
    notes_.push_back(Counted(larger, "sector holds", "sectors hold",
                             "more than " + bytes + " (only the first " + bytes + " are read)"));
  }
  if (repeats > 0) {
    notes_.push_back(Counted(repeats, "sector repeats", "sectors repeat",
                             "the id of another on its track (the best copy is read)"));
  }
  return true;
}

SectorStatus ArchiveSectorSource::ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector,
                                             int /*attempt*/, std::uint8_t* out) {
  const DiskGeometry& g = geometry_;
  // Without this check, an index past the track's end would land on the next track's slots. On
  // kNoData `out` is left untouched.
  if (cylinder >= g.Cylinders || head >= g.Heads || sector >= g.SectorsPerTrack) return SectorStatus::kNoData;
  const RecordedSector* recorded = slots_[ImageSectorNumber(g, cylinder, head, sector)];
  if (recorded == nullptr || recorded->status == SectorStatus::kNoData) return SectorStatus::kNoData;
  const std::uint32_t n = std::min(recorded->size, g.BytesPerSector);
  if (recorded->filled) {
    std::memset(out, recorded->fill, n);
  } else {
    // Needs the `n` bytes from `offset` to lie within `disk_.data`.
    std::memcpy(out, disk_.data.data() + recorded->offset, n);
  }
  // A 128-byte sector on a 512-byte layout gets 384 zeros, so nothing left in the caller's buffer
  // shows through.
  std::memset(out + n, 0, g.BytesPerSector - n);
  // A sector with a CRC error delivers its bytes along with that status.
  return recorded->status;
}
