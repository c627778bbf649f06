/*
 * Builds a CopyQM file in memory: the image is cut or padded to the cylinders to be held, the
 * header is filled in and its sum byte set, then comment and run-length coded data are appended.
 * The coding ignores sector bounds, so a run may cross from one sector or track into the next.
 */
#include "media/archive/cqm_writer.h"

#include <algorithm>
#include <numeric>

#include "media/archive/copyqm_crc.h"

namespace {

constexpr std::size_t kHeaderBytes = 133;
// A coded run costs three bytes, and breaking a literal block for it can cost another two-byte
// length, so five equal bytes are the fewest that never make the file longer.
constexpr std::size_t kShortestRun = 5;
constexpr std::size_t kLongestBlock = 32767;

void Put16(std::vector<std::uint8_t>& out, std::size_t at, unsigned value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLength(std::vector<std::uint8_t>& out, int length) {
  // -512 becomes 0xFE00 and is written as 00 FE.
  const auto word = static_cast<std::uint16_t>(length);
  out.push_back(static_cast<std::uint8_t>(word));
  out.push_back(static_cast<std::uint8_t>(word >> 8));
}

}  // namespace

std::vector<std::uint8_t> WriteCqm(std::span<const std::uint8_t> image, const CqmLayout& layout,
                                   const std::string& comment) {
  const std::size_t bytes =
      std::size_t{layout.sectorSize} * layout.sectorsPerTrack * layout.heads * layout.usedCylinders;
  std::vector<std::uint8_t> data(image.begin(),
                                 image.begin() + static_cast<std::ptrdiff_t>(std::min(bytes, image.size())));
  data.resize(bytes, 0);

  std::vector<std::uint8_t> out;
  out.reserve(kHeaderBytes + comment.size() + bytes + bytes / 64 + 16);
  out.assign(kHeaderBytes, 0);
  out[0] = 'C';
  out[1] = 'Q';
  out[2] = 0x14;
  Put16(out, 0x03, layout.sectorSize);
  Put16(out, 0x0B, static_cast<unsigned>(layout.sectorsPerTrack * layout.heads * layout.cylinders));
  Put16(out, 0x10, layout.sectorsPerTrack);
  Put16(out, 0x12, layout.heads);
  out[0x5A] = layout.usedCylinders;
  out[0x5B] = layout.cylinders;
  const std::uint32_t crc = layout.withCrc ? CopyQmCrc(data) : 0;
  Put16(out, 0x5C, crc & 0xFFFF);
  Put16(out, 0x5E, crc >> 16);
  Put16(out, 0x6F, static_cast<unsigned>(comment.size()));
  // First sector 0 is stored as 0xFF.
  out[0x71] = static_cast<std::uint8_t>(layout.firstSector - 1);
  out[0x74] = 1;  // interleave
  // Must come before the comment is appended, while the vector ends with the header and this byte
  // is still 0.
  out[0x84] = static_cast<std::uint8_t>(256 - std::accumulate(out.begin(), out.end(), 0u) % 256);
  out.insert(out.end(), comment.begin(), comment.end());

  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t run = 1;
    while (at + run < data.size() && run < kLongestBlock && data[at + run] == data[at]) ++run;
    if (run >= kShortestRun) {
      PutLength(out, -static_cast<int>(run));
      out.push_back(data[at]);
      at += run;
      continue;
    }
    // A literal block up to the next run worth coding.
    std::size_t end = at;
    // The run at `at` was shorter than five, so the block takes in at least one byte and a zero
    // length, which the reader refuses, is never written.
    while (end < data.size() && end - at < kLongestBlock) {
      std::size_t same = 1;
      while (end + same < data.size() && same < kShortestRun && data[end + same] == data[end]) ++same;
      if (same >= kShortestRun) break;
      ++end;
    }
    PutLength(out, static_cast<int>(end - at));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
  }
  return out;
}
