/*
 * Turns a cylinder, head and sector into a byte offset on an opened disk and reads 512 bytes
 * there. Open fixes the geometry once from the medium's size, and the mutex keeps reads and the
 * direct I/O query from overlapping on the shared disk.
 */
#include "media/block_device_source.h"

#include "media/raw_image_source.h"

std::unique_ptr<BlockDeviceSource> BlockDeviceSource::Open(const std::string& path, const MediaOptions& options,
                                                           std::string* error, std::string* warning) {
  std::string reason;
  std::unique_ptr<RawDisk> disk = RawDisk::Open(path, &reason);
  if (disk == nullptr) {
    if (error != nullptr) *error = CannotOpenMessage(path, reason);
    return nullptr;
  }
  DiskGeometry geometry = GeometryForSize(path, disk->Bytes(), options, warning);
  geometry.BytesPerSector = RawDisk::kSectorBytes;
  return std::unique_ptr<BlockDeviceSource>(new BlockDeviceSource(std::move(disk), geometry));
}

bool BlockDeviceSource::UsesDirectIo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return disk_->UsesDirectIo();
}

SectorStatus BlockDeviceSource::ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector,
                                           int /*attempt*/, std::uint8_t* out) {
  const DiskGeometry& g = geometry_;
  // Without this check sector 18 of an 18-sector track would quietly become sector 0 of the next
  // track.
  if (cylinder >= g.Cylinders || head >= g.Heads || sector >= g.SectorsPerTrack) return SectorStatus::kNoData;
  // Widened to 64 bits before multiplying, so the byte offset cannot overflow.
  const std::uint64_t offset = std::uint64_t{ImageSectorNumber(g, cylinder, head, sector)} * RawDisk::kSectorBytes;
  std::lock_guard<std::mutex> lock(mutex_);
  return disk_->ReadSector(offset, out) ? SectorStatus::kGood : SectorStatus::kNoData;
}
