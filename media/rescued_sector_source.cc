/*
 * Asks the map before the image, because an image file returns bytes for areas the rescue never
 * filled as readily as for rescued ones.
 */
#include "media/rescued_sector_source.h"

SectorStatus RescuedSectorSource::ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector,
                                             int attempt, std::uint8_t* out) {
  const DiskGeometry g = image_->Geometry();
  const std::uint64_t offset = std::uint64_t{ImageSectorNumber(g, cylinder, head, sector)} * g.BytesPerSector;
  if (!map_.IsRescued(offset, g.BytesPerSector)) return SectorStatus::kNoData;
  return image_->ReadSector(cylinder, head, sector, attempt, out);
}
