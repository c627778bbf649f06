// ImageDisk (.IMD) files as drive A:, as ImageDisk 1.18 writes them (and as
// libdsk writes them, with its table of per-sector sizes): an "IMD " line,
// a comment ending in 0x1A, then one record per track read, holding the
// track's sector ids in the order found, optional maps of the ids' cylinder
// and head (not needed: a sector is found by its id on the track it was
// read from), and each sector's record type and data. Record types:
//   0 data unavailable                              kNoData
//   1 normal, 2 compressed (one byte repeated),
//   3 deleted-data mark, 4 compressed deleted-data  kGood
//   5 data error, 6 compressed with data error,
//   7 deleted-data with data error, 8 compressed
//     deleted-data with data error                  kCrcError (damaged data kept)
// The layout follows ArchiveSectorSource's rules. A file cut short anywhere
// but between track records, or holding a head, size code, record type or
// table size no ImageDisk file holds, is corrupt.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "media/archive/recorded_disk.h"
#include "media/image_format.h"

// The row functions of the "imd" format (see media/image_format.h): an
// ImageDisk file begins with "IMD ".
bool RecogniseImd(const std::string& path, std::span<const std::uint8_t> head);
// An archive records its own layout, and a damaged sector always comes
// with its data: `options` changes nothing (the scan decides what to keep).
std::unique_ptr<SectorSource> OpenImd(const std::string& path, const MediaOptions& options, std::string* error,
                                      std::string* warning);

// Fills `disk` from the bytes of an ImageDisk file (an ArchiveParser).
bool ParseImd(std::span<const std::uint8_t> file, RecordedDisk& disk, std::string* problem);
