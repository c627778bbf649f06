// Writes TeleDisk files (for tests): normal or advanced compression, each
// sector's status as its flags (0x02 for kCrcError, 0x20 for kNoData), its
// data as TeleDisk 2.15 packs it (a repeated pair, else runs of a repeated
// pair among literal bytes, else raw) unless told otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/archive/disk_to_write.h"

struct Td0WriteOptions {
  bool advancedCompression = false;
  bool rawData = false;  // every data block raw
  std::string comment;   // none when empty
  bool endMark = true;
};

std::vector<std::uint8_t> WriteTd0(const DiskToWrite& disk, const Td0WriteOptions& options = {});
