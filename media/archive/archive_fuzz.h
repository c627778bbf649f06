// The body of the sector archive readers' libFuzzer entry points: any bytes
// either parse or are refused with a reason, and a disk that parses is laid
// out and every sector read, past the layout's edges too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "media/archive/archive_opener.h"
#include "media/archive/archive_sector_source.h"
#include "media/image_format.h"

// `recognise` and `parse` are one format's recogniser and parser.
inline int FuzzArchive(decltype(ImageFormat::recognise) recognise, ArchiveParser parse,
                       std::span<const std::uint8_t> input) {
  recognise("fuzz", input.first(std::min(input.size(), kRecogniseBytes)));
  RecordedDisk disk;
  std::string problem;
  if (!parse(input, disk, &problem)) return 0;
  auto source = ArchiveSectorSource::Create(std::move(disk), &problem);
  if (!source) return 0;
  const DiskGeometry g = source->Geometry();
  std::vector<std::uint8_t> sector(g.BytesPerSector);
  for (std::uint16_t c = 0; c <= g.Cylinders; ++c) {
    for (std::uint16_t h = 0; h <= g.Heads; ++h) {
      for (std::uint16_t s = 0; s <= g.SectorsPerTrack; ++s) source->ReadSector(c, h, s, 0, sector.data());
    }
  }
  return 0;
}
