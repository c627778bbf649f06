// ScanOptions: how a scan treats sectors that do not read cleanly, and what
// it leaves besides the text, and how it reads the text. The defaults are
// the program's classic behaviour: a sector fails after three attempts and
// ends its track, and the filter reads bytes.
#pragma once

#include <string>

#include "recovery/text_encoding.h"

struct ScanOptions {
  // --damaged-sectors=keep: a sector that gave data on some attempt, though
  // always with a CRC error, is filtered as read, with the data of the last
  // such attempt. A sector with no data still fails.
  bool keepDamaged = false;
  // --read-every-sector: a sector that fails does not end its track; the
  // scan goes on with the next sector of the same track.
  bool readEverySector = false;
  // --write-mapfile=FILE: when the scan ends, however it ends, FILE is
  // replaced with a GNU ddrescue mapfile of it ('+' read cleanly, '-'
  // failed or kept damaged, '?' never tried). Empty: none.
  std::string writeMapfile;
  // --encoding=ENC: a code page, or auto, reads the disk as text
  // (EncodedTextFilter, UTF-8 output); bytes, the default, filters bytes as
  // they are (WordFilter).
  TextEncoding encoding;

  bool operator==(const ScanOptions&) const = default;
};

// The options the desktop program's scans use, set once at start-up from
// its command line.
void ConfigureScan(const ScanOptions& options);
const ScanOptions& ScanConfiguration();
