// A disk to write as a sector archive, for tests and for the sample
// generator: its tracks in the order to write them, each with its sectors
// in the order found on the track. The writers (imd_writer.h, td0_writer.h)
// write each sector's status as their format records it.
#pragma once

#include <cstdint>
#include <vector>

#include "media/sector_source.h"

struct SectorToWrite {
  std::uint8_t id = 1;
  SectorStatus status = SectorStatus::kGood;
  std::vector<std::uint8_t> data;  // its bytes; of kNoData, only their number counts
  bool deletedMark = false;        // a deleted-data address mark
  // TeleDisk only: flags added to those the status gives (0x10: skipped as
  // unused by DOS, 0x40: data without an ID field), a CRC byte that does
  // not match the data, and a data block written as given instead of
  // encoded from `data`.
  std::uint8_t td0ExtraFlags = 0;
  bool td0BadCheck = false;
  std::vector<std::uint8_t> td0Block;
};

struct TrackToWrite {
  std::uint8_t cylinder = 0;
  std::uint8_t head = 0;
  std::vector<SectorToWrite> sectors;
};

using DiskToWrite = std::vector<TrackToWrite>;
