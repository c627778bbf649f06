// Opening a sector archive file as drive A:: the part every archive format
// shares. A format supplies its parser; this reads the file, runs it, and
// turns the recorded disk into a SectorSource, with one line for the user
// on failure and one for what is worth knowing on success.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "media/archive/recorded_disk.h"
#include "media/sector_source.h"

// The largest archive file read (a floppy's archive is a few megabytes).
inline constexpr std::uintmax_t kMaxArchiveFileBytes = 32u << 20;

// Fills `disk` from the whole of an archive file's bytes. False when the
// bytes are not that kind of archive, are cut short or are corrupt; then
// `problem` says why in words that follow the file's name ("is cut short
// inside its header").
using ArchiveParser = bool (*)(std::span<const std::uint8_t> file, RecordedDisk& disk, std::string* problem);

// Reads the whole file at `path` into `bytes`. False when it cannot be read
// or is larger than kMaxArchiveFileBytes; then `error` says why in one line
// naming the file.
bool ReadArchiveFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error);

// Opens the archive at `path` with `parse`. Null on failure, with `error`
// (if given) set to one line naming the file ("'PATH' problem"). On success
// `warning` (if given) gets "'PATH': note; note..." when the archive or its
// layout has anything to note, else is left as it is.
std::unique_ptr<SectorSource> OpenArchive(const std::string& path, ArchiveParser parse, std::string* error,
                                          std::string* warning);
