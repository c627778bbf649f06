// A rescued image read through its ddrescue mapfile: a sector reads only
// when all of its 512 bytes were rescued; the rest fail as they did on the
// original disk.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ddrescue_mapfile.h"
#include "platform/drive_a.h"

class RescuedSectorSource : public SectorSource {
 public:
  RescuedSectorSource(std::unique_ptr<SectorSource> image, DdrescueMapfile map)
      : image_(std::move(image)), map_(std::move(map)) {}

  bool ReadSector(std::uint32_t sectorNumber, std::uint8_t* out) override;

 private:
  std::unique_ptr<SectorSource> image_;
  DdrescueMapfile map_;
};
