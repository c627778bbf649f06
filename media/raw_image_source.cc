/*
 * Serves sectors out of a plain image file. Opening fixes the layout once, from the override or
 * the file's size, and that geometry then turns each cylinder, head and sector into a byte offset.
 * Reads go through a buffer of one track, filled on demand; when a whole track cannot be read, the
 * wanted sector is read alone, so one bad spot does not cost its neighbours.
 */
#include "media/raw_image_source.h"

#include <cstring>

DiskGeometry GeometryForSize(const std::string& path, std::uint64_t bytes, const MediaOptions& options,
                             std::string* warning) {
  if (const std::optional<DiskGeometry>& g = options.geometry) {
    const std::uint64_t needed = ByteCount(*g);
    if (warning != nullptr && bytes != needed) {
      const std::string layout = std::to_string(g->Cylinders) + "/" + std::to_string(g->Heads) + "/" +
                                 std::to_string(g->SectorsPerTrack);
      *warning = "'" + path + "' holds " + std::to_string(bytes) + " bytes and --geometry=" + layout + " makes " +
                 std::to_string(needed) +
                 (bytes < needed ? ": the sectors past its end cannot be read" : ": the bytes past that are not read");
    }
    return *g;
  }
  if (std::optional<DiskGeometry> g = PcFloppyGeometryOfSize(bytes)) return *g;
  if (warning != nullptr) {
    *warning = "'" + path + "' holds " + std::to_string(bytes) +
               " bytes, the size of no PC floppy: reading it as a 1.44 MB disk (80/2/18); "
               "give its layout with --geometry=C/H/S";
  }
  // An image of 1,000,000 bytes ends up here: the layout spans 1,474,560 bytes, so image sectors 0
  // to 1952 can be read and those from 1953 on give kNoData.
  return kHighDensity1440;
}

std::unique_ptr<RawImageSource> RawImageSource::Open(const std::string& path, const MediaOptions& options,
                                                     std::string* error, std::string* warning) {
  // Opening does not wait, also for a FIFO put in the image's place.
  ReadOnlyFile file;
  FileInfo info;
  std::string reason;
  if (!file.Open(path, &reason) || !file.Describe(info, &reason)) {
    if (error != nullptr) *error = CannotOpenMessage(path, reason);
    return nullptr;
  }
  if (info.kind == FileKind::kDirectory) {
    if (error != nullptr) *error = "'" + path + "' is a directory";
    return nullptr;
  }
  if (info.kind != FileKind::kRegular) {
    if (error != nullptr) *error = "'" + path + "' is neither a disk image nor a block device";
    return nullptr;
  }
  const DiskGeometry geometry = GeometryForSize(path, info.size, options, warning);
  return std::unique_ptr<RawImageSource>(new RawImageSource(std::move(file), geometry));
}

bool RawImageSource::LoadTrack(std::uint32_t track) {
  const std::size_t trackBytes = std::size_t{geometry_.SectorsPerTrack} * geometry_.BytesPerSector;
  trackData_.resize(trackBytes);
  const std::int64_t have = file_.ReadAt(trackData_.data(), trackBytes, std::uint64_t{track} * trackBytes);
  // The failed read may have overwritten part of the buffer, so the track held before must be
  // forgotten too; -1 equals no track number.
  if (have < 0) {
    cachedTrack_ = -1;  // a read error: read the sectors one by one instead
    return false;
  }
  // A short read counts as success: cachedBytes_ marks where the data ends, and a track wholly
  // past the end is cached with 0 bytes.
  cachedTrack_ = track;
  cachedBytes_ = static_cast<std::size_t>(have);
  return true;
}

SectorStatus RawImageSource::ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector,
                                        int /*attempt*/, std::uint8_t* out) {
  const DiskGeometry& g = geometry_;
  // Head 2 of a two-headed disk would otherwise pass for head 0 of the next cylinder.
  if (cylinder >= g.Cylinders || head >= g.Heads || sector >= g.SectorsPerTrack) return SectorStatus::kNoData;
  const std::uint32_t track = std::uint32_t{cylinder} * g.Heads + head;
  if (cachedTrack_ == track || LoadTrack(track)) {
    const std::size_t offset = std::size_t{sector} * g.BytesPerSector;
    // In a 1,000,000-byte image read as 1.44 MB, track 108 starts at byte 995,328 and holds 4,672
    // bytes: sector 8 ends at 4,608 and is good, sector 9 would end at 5,120 and is not.
    if (offset + g.BytesPerSector > cachedBytes_) return SectorStatus::kNoData;  // past the end of the image
    std::memcpy(out, trackData_.data() + offset, g.BytesPerSector);
    return SectorStatus::kGood;
  }
  const std::uint64_t offset = std::uint64_t{ImageSectorNumber(g, cylinder, head, sector)} * g.BytesPerSector;
  return file_.ReadFullyAt(out, g.BytesPerSector, offset) ? SectorStatus::kGood : SectorStatus::kNoData;
}

bool RecogniseRawImage(const std::string& /*path*/, std::span<const std::uint8_t> /*head*/) { return true; }

std::unique_ptr<SectorSource> OpenRawImage(const std::string& path, const MediaOptions& options, std::string* error,
                                           std::string* warning) {
  return RawImageSource::Open(path, options, error, warning);
}
