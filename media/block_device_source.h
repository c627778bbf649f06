// Drive A: served from a block device: a floppy drive (/dev/fd0) or a USB
// floppy drive (/dev/sdX). Every read goes to the medium, so a sector that
// failed can succeed on a later attempt and a read error is a failed read.
// The layout comes from the size of the medium, as for a raw image.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/file_io.h"
#include "media/image_format.h"
#include "media/sector_source.h"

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

  // True while reads use direct I/O; false after falling back to buffered
  // reads whose cached pages are dropped before each read.
  bool UsesDirectIo() const;

 private:
  BlockDeviceSource(UniqueFd fd, bool direct, DiskGeometry geometry);
  bool ReadAt(off_t offset, std::uint8_t* out);
  bool ReadBuffered(off_t offset, std::uint8_t* out);

  mutable std::mutex mutex_;  // one read at a time through the bounce buffer
  UniqueFd fd_;
  bool direct_;
  const DiskGeometry geometry_;  // always 512-byte sectors
  static constexpr std::size_t kSectorBytes = 512;
  alignas(4096) std::uint8_t bounce_[kSectorBytes];  // aligned for direct I/O
};
