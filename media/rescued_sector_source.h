// A rescued image read through its ddrescue mapfile: a sector reads only
// when all of its bytes were rescued; the rest fail as they did on the
// original disk, with no data.
#pragma once

#include <cstdint>
#include <memory>

#include "media/ddrescue_mapfile.h"
#include "media/sector_source.h"

class RescuedSectorSource : public SectorSource {
 public:
  RescuedSectorSource(std::unique_ptr<SectorSource> image, DdrescueMapfile map)
      : image_(std::move(image)), map_(std::move(map)) {}

  DiskGeometry Geometry() const override { return image_->Geometry(); }
  SectorStatus ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector, int attempt,
                          std::uint8_t* out) override;

 private:
  std::unique_ptr<SectorSource> image_;
  DdrescueMapfile map_;
};
