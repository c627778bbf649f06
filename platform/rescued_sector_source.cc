/*
 * Turns a sector number into a byte offset, asks the map, then reads the image.
 */
#include "platform/rescued_sector_source.h"

bool RescuedSectorSource::ReadSector(std::uint32_t sectorNumber, std::uint8_t* out) {
  // Widened before multiplying, as the product can pass 32 bits.
  const std::uint64_t offset = std::uint64_t{sectorNumber} * kDriveSectorSize;
  return map_.IsRescued(offset, kDriveSectorSize) && image_->ReadSector(sectorNumber, out);
}
