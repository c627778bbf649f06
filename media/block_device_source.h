// Drive A: served from a block device: a floppy drive (/dev/fd0; \\.\A: on
// Windows) or a USB floppy drive (/dev/sdX). Every read goes to the medium,
// so a sector that failed can succeed on a later attempt and a read error
// is a failed read.
// The layout comes from the size of the medium, as for a raw image.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/image_format.h"
#include "media/sector_source.h"
#include "platform/system/raw_disk.h"

class BlockDeviceSource : public SectorSource {
 public:
  // Opens `path` read-only. Null when it cannot be opened; then `error` (if
  // given) says why. (Any readable file works; drive A: uses it for block
  // devices.) The layout is chosen as for a raw image of the medium's size
  // (GeometryForSize), with `warning` when the size is no PC floppy's or does
  // not match a given --geometry.
  static std::unique_ptr<BlockDeviceSource> Open(const std::string& path, const MediaOptions& options,
                                                 std::string* error, std::string* warning);

  DiskGeometry Geometry() const override { return geometry_; }
  // Reads the sector from the medium, bypassing any cached copy, on every
  // attempt. kNoData on a device error or past the end of the medium.
  SectorStatus ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector, int attempt,
                          std::uint8_t* out) override;

  // True while reads bypass the system's cache; false after falling back
  // to cached reads whose cached copy is dropped before each read.
  bool UsesDirectIo() const;

 private:
  BlockDeviceSource(std::unique_ptr<RawDisk> disk, DiskGeometry geometry)
      : disk_(std::move(disk)), geometry_(geometry) {}

  mutable std::mutex mutex_;  // one read at a time
  const std::unique_ptr<RawDisk> disk_;
  const DiskGeometry geometry_;  // always 512-byte sectors
};
