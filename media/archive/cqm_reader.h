// CopyQM (.CQM) files as drive A:: a 133-byte header (a DOS boot sector's
// parameters, the disk's layout, a CRC of the data; its bytes sum to 0), a
// comment, then the sectors of the disk's first cylinders in image order
// (cylinder by cylinder, head by head, sector by sector) as one run-length
// coded stream. CopyQM keeps no status per sector: every sector it holds
// reads as kGood with the bytes it stored. Cylinders past those it holds
// (CopyQM leaves unused ones at the end out) read as kNoData. A data CRC that
// does not match goes to the warning; the sectors are read as they are.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "media/archive/recorded_disk.h"
#include "media/image_format.h"

// The row functions of the "cqm" format (see media/image_format.h): a
// CopyQM file begins with "CQ" 0x14 and a header whose bytes sum to 0.
bool RecogniseCqm(const std::string& path, std::span<const std::uint8_t> head);
// An archive records its own layout, and a damaged sector always comes
// with its data: `options` changes nothing (the scan decides what to keep).
std::unique_ptr<SectorSource> OpenCqm(const std::string& path, const MediaOptions& options, std::string* error,
                                      std::string* warning);

// Fills `disk` from the bytes of a CopyQM file (an ArchiveParser).
bool ParseCqm(std::span<const std::uint8_t> file, RecordedDisk& disk, std::string* problem);
