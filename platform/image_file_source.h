// Drive A: served from a disk image file: sector n is the 512 bytes at
// n * 512. The image may have any length; a sector not wholly inside the
// file cannot be read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/drive_a.h"
#include "platform/file_io.h"

class ImageFileSource : public SectorSource {
 public:
  // Opens the regular file at `path` read-only. Null when that fails or the
  // path is not a regular file; then `error` (if given) says why.
  static std::unique_ptr<ImageFileSource> Open(const std::string& path, std::string* error);

  bool ReadSector(std::uint32_t sectorNumber, std::uint8_t* out) override;

 private:
  explicit ImageFileSource(UniqueFd fd) : fd_(std::move(fd)) {}

  UniqueFd fd_;
};
