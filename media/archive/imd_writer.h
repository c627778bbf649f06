// Writes ImageDisk files (for tests and the sample generator). Each sector
// gets the record type its status and mark give (0 for kNoData, 5-8 for
// kCrcError), compressed when all its bytes are alike; a track whose sectors
// differ in size gets libdsk's table of sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/archive/disk_to_write.h"

// The ImageDisk file of `disk`, its header line dated `date`
// ("dd/mm/yyyy hh:mm:ss"), then `comment`.
std::vector<std::uint8_t> WriteImd(const DiskToWrite& disk, const std::string& comment,
                                   const std::string& date = "01/01/1998 00:00:00");
