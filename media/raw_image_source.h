// Drive A: served from a raw disk image: the sectors one after the other in
// image order (cylinder by cylinder, each cylinder head 0 then head 1), as
// `dd if=/dev/fd0` or GNU ddrescue make it. The layout comes from the size
// of the file (a PC floppy of 160 KB to 2.88 MB) or from --geometry; any
// other size is read as a 1.44 MB disk. A sector not wholly inside the file
// cannot be read. The file is read a track at a time: the rest of a track is
// served from that read, since an image file, unlike a drive, gives the same
// bytes on every attempt.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "media/image_format.h"
#include "media/sector_source.h"
#include "platform/system/file.h"

class RawImageSource : public SectorSource {
 public:
  // Opens the regular file at `path` read-only. Null when that fails or the
  // path is not a regular file; then `error` (if given) says why. The layout
  // is `options.geometry` if set, else the PC floppy of the file's size,
  // else the 1.44 MB one, and then `warning` (if given) says so.
  static std::unique_ptr<RawImageSource> Open(const std::string& path, const MediaOptions& options,
                                              std::string* error, std::string* warning);

  DiskGeometry Geometry() const override { return geometry_; }
  SectorStatus ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector, int attempt,
                          std::uint8_t* out) override;

 private:
  RawImageSource(ReadOnlyFile file, DiskGeometry geometry) : file_(std::move(file)), geometry_(geometry) {}
  bool LoadTrack(std::uint32_t track);

  ReadOnlyFile file_;
  DiskGeometry geometry_;
  std::int64_t cachedTrack_ = -1;
  std::size_t cachedBytes_ = 0;          // bytes of the cached track the file holds
  std::vector<std::uint8_t> trackData_;  // one track
};

// The ImageFormat row's functions: any regular file is a raw image.
bool RecogniseRawImage(const std::string& path, std::span<const std::uint8_t> head);
std::unique_ptr<SectorSource> OpenRawImage(const std::string& path, const MediaOptions& options, std::string* error,
                                           std::string* warning);

// The layout a disk (image or device) of `bytes` bytes is read with, given
// the --geometry override; with neither a size nor an override to go by,
// the 1.44 MB layout and a warning naming `path`. An override that does not
// span exactly `bytes` is taken with a warning saying what is not read.
DiskGeometry GeometryForSize(const std::string& path, std::uint64_t bytes, const MediaOptions& options,
                             std::string* warning);
