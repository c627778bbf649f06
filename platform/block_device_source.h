// Drive A: served from a block device: a floppy drive (/dev/fd0) or a USB
// floppy drive (/dev/sdX). Every read goes to the medium, so a sector that
// failed can succeed on a later attempt and a read error is a failed read.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/drive_a.h"
#include "platform/file_io.h"

class BlockDeviceSource : public SectorSource {
 public:
  // Opens `path` read-only. Null when it cannot be opened; then `error` (if
  // given) says why. (Any readable file works; drive A: uses it for block
  // devices.)
  static std::unique_ptr<BlockDeviceSource> Open(const std::string& path, std::string* error);
  // Reads sector `sectorNumber` from the medium, bypassing any cached copy.
  // False on a device error or past the end of the medium.
  bool ReadSector(std::uint32_t sectorNumber, std::uint8_t* out) override;

  // True while reads use direct I/O; false after falling back to buffered
  // reads whose cached pages are dropped before each read.
  bool UsesDirectIo() const;

 private:
  BlockDeviceSource(UniqueFd fd, bool direct);
  bool ReadBuffered(off_t offset, std::uint8_t* out);

  mutable std::mutex mutex_;  // one read at a time through the bounce buffer
  UniqueFd fd_;
  bool direct_;
  alignas(4096) std::uint8_t bounce_[kDriveSectorSize];  // aligned for direct I/O
};
