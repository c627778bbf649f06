// libFuzzer entry point for the ImageDisk reader: any bytes either parse or are
// refused with a reason, and a disk that parses is laid out and every
// sector read, past the layout's edges too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/archive/archive_sector_source.h"
#include "media/archive/imd_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  RecogniseImd("fuzz", input.first(std::min(size, kRecogniseBytes)));
  RecordedDisk disk;
  std::string problem;
  if (!ParseImd(input, disk, problem)) return 0;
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
