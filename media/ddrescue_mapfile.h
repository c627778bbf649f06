// A GNU ddrescue mapfile: which byte ranges of a rescued image were read
// from the original medium ('+', finished) and which were not ('?' not
// tried, '*' not trimmed, '/' not scraped, '-' bad sector).
//
// Text format: lines starting with '#' are comments; the first other line is
// the status line "current_pos current_status [current_pass]"; every further
// line is a block "pos size status". Numbers are hexadecimal with 0x or
// decimal. Blocks are in ascending order and do not overlap; bytes no block
// covers count as not rescued.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DdrescueMapfile {
 public:
  struct Block {
    std::uint64_t pos;
    std::uint64_t size;
    char status;
  };

  // The mapfile in `text`; nullopt when it is malformed, with `error` (if
  // given) naming the line and the fault.
  static std::optional<DdrescueMapfile> Parse(std::string_view text, std::string* error);
  // Reads and parses the file at `path`; errors name the file.
  static std::optional<DdrescueMapfile> Load(const std::string& path, std::string* error);

  // A map of one sector-by-sector pass over a disk: sector i (image order)
  // of `bytesPerSector` bytes has status `statuses[i]` ('+', '-', '?', ...).
  // Neighbouring sectors of one status make one block.
  static DdrescueMapfile FromSectors(std::string_view statuses, std::uint32_t bytesPerSector);

  // True when every byte of [offset, offset + length) lies in a '+' block.
  bool IsRescued(std::uint64_t offset, std::uint64_t length) const;

  // The mapfile's text, as GNU ddrescue writes it: the comment lines given
  // (each without its '#'), the status line of a finished pass, the blocks.
  std::string Serialize(const std::vector<std::string>& comments) const;

  const std::vector<Block>& Blocks() const { return blocks_; }

 private:
  std::vector<Block> blocks_;
};
