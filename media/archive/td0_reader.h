// TeleDisk (.TD0) files as drive A:, with normal compression ("TD") and
// with advanced compression ("td", TeleDisk 2.0 and later, LZHUF over all
// that follows the header): a 12-byte header guarded by its CRC, an
// optional comment, then one record per track read, holding a header per
// sector found (its id, size code and flags) and, for most, a data block
// (raw, a repeated 2-byte pattern, or runs). Sector flags:
//   0x02 read with a CRC error                       kCrcError (damaged data kept)
//   0x10 skipped as unused by DOS, 0x20 an ID but
//     no data, or a size code past 7 (no data block) kNoData
//   otherwise (0x04 deleted-data mark and 0x40 data
//     without an ID field included)                  kGood
// A sector whose expanded data fails its CRC byte (damage to the archive
// file itself) reads as kCrcError, and the warning counts such sectors. The
// layout follows ArchiveSectorSource's rules. A file cut short before its
// end mark, a volume of a multi-volume set and TeleDisk 1.x's older
// advanced compression cannot be read.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "media/archive/recorded_disk.h"
#include "media/image_format.h"

// The row functions of the "td0" format (see media/image_format.h): a
// TeleDisk file begins with "TD" or "td" and a header that passes its CRC.
bool RecogniseTd0(const std::string& path, std::span<const std::uint8_t> head);
// An archive records its own layout, and a damaged sector always comes
// with its data: `options` changes nothing (the scan decides what to keep).
std::unique_ptr<SectorSource> OpenTd0(const std::string& path, const MediaOptions& options, std::string* error,
                                      std::string* warning);

// Fills `disk` from the bytes of a TeleDisk file (an ArchiveParser).
bool ParseTd0(std::span<const std::uint8_t> file, RecordedDisk& disk, std::string* problem);
