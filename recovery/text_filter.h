// TextFilter: what the scan worker needs of the filter that turns the
// sectors of a disk, fed in scan order, into the recovered-text file and its
// four counters. WordFilter reads the disk byte by byte (the default);
// EncodedTextFilter reads it as text in a code page and the encodings found
// beside it. The worker picks one per scan and calls it once per sector.
#pragma once

#include <cstddef>
#include <cstdint>

class TextFilter {
 public:
  virtual ~TextFilter() = default;

  // Writes the banner in one write; called once, before the first sector.
  virtual void WriteBanner() = 0;
  // Applies the filter to the `size` bytes of sector (head, cylinder,
  // sector), which follow the sectors already fed.
  virtual void ProcessSector(const std::uint8_t* data, std::size_t size, std::uint16_t head, std::uint16_t cylinder,
                             std::uint16_t sector) = 0;
  // Called after every track however it ended.
  virtual void EndTrack() = 0;
  // Called once when the scan ends, however it ended: writes whatever the
  // filter still held back to read ahead. A word no whitespace has ended is
  // dropped, as at any end of the scan.
  virtual void Finish() = 0;

  // Running totals over the scan. A filter that reads characters counts
  // characters where a byte filter counts bytes.
  virtual std::int32_t BytesRecovered() const = 0;
  virtual std::int32_t WordsRecovered() const = 0;
  virtual std::int32_t SpacesRecovered() const = 0;
  virtual std::int32_t WordsIgnored() const = 0;
};
