// Drive A: served from a disk image file: sector n is the 512 bytes at
// n * 512. The image may have any length; a sector not wholly inside the
// file cannot be read. A sector is read with the rest of its track (18
// sectors), which the next reads of that track are served from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
  bool LoadTrack(std::uint32_t track);

  UniqueFd fd_;
  std::int64_t cachedTrack_ = -1;
  std::size_t cachedBytes_ = 0;        // bytes of the cached track the file holds
  std::vector<std::uint8_t> trackData_;  // one track
};
