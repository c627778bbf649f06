// Writes CopyQM files (for tests) from a raw disk image.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct CqmLayout {
  std::uint16_t sectorSize = 512;
  std::uint16_t sectorsPerTrack = 18;
  std::uint16_t heads = 2;
  std::uint8_t cylinders = 80;
  std::uint8_t usedCylinders = 80;  // how many of them the file holds
  std::uint8_t firstSector = 1;
  bool withCrc = true;  // else the data CRC is 0, as in old images
};

// The CopyQM file holding the first `usedCylinders` cylinders of `image`
// (a raw image in image order, zero-padded if short).
std::vector<std::uint8_t> WriteCqm(std::span<const std::uint8_t> image, const CqmLayout& layout,
                                   const std::string& comment = "");
