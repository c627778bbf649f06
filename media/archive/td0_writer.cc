/*
 * Builds a TeleDisk image in memory from the description of a disk. A ten-byte header and its CRC
 * come first, then an optional comment block, the tracks with their sectors, and an optional end
 * mark. What follows the header collects in a separate body, because advanced compression replaces
 * that body as a whole while the header stays uncompressed. PutSector writes one sector and
 * chooses how its data is encoded.
 */
#include "media/archive/td0_writer.h"

#include <algorithm>

#include "media/archive/lzhuf_encoder.h"
#include "media/archive/teledisk_crc.h"

namespace {

constexpr std::uint8_t kVersion = 21;  // TeleDisk 2.1
constexpr std::uint8_t kRate500 = 2;
constexpr std::uint8_t kRate250 = 0;
constexpr std::uint8_t kDriveType = 4;  // 3.5"
constexpr std::uint8_t kCommentFlag = 0x80;
constexpr std::uint8_t kCrcErrorFlag = 0x02;
constexpr std::uint8_t kDeletedFlag = 0x04;
constexpr std::uint8_t kNoDataFlag = 0x20;
constexpr std::uint8_t kSkippedFlag = 0x10;
// A run fragment takes 4 bytes whatever its count, so 4 pairs (8 bytes) still save space when the
// literal after them needs a new 2-byte header.
constexpr std::size_t kShortestPairRun = 4;  // repeated pairs worth a run fragment
constexpr std::size_t kLongestFragment = 255;

// Low byte first; only the low 16 bits of the value are kept.
void Put16(std::vector<std::uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Finds the smallest code whose size, 128 << code, holds the data: 512 gives 2, because 128 and
// 256 are too small. Empty data gives 0.
std::uint8_t SizeCode(std::size_t size) {
  std::uint8_t code = 0;
  while ((std::size_t{128} << code) < size) ++code;
  return code;
}

// TeleDisk's encodings of a sector's data, encoding byte first.
std::vector<std::uint8_t> RawBlock(const std::vector<std::uint8_t>& data) {
  // The extra leading byte stays 0, which marks the block as raw.
  std::vector<std::uint8_t> block(data.size() + 1, 0);
  std::copy(data.begin(), data.end(), block.begin() + 1);
  return block;
}

std::vector<std::uint8_t> PackedBlock(const std::vector<std::uint8_t>& data) {
  const std::size_t pairs = data.size() / 2;
  auto samePair = [&](std::size_t a, std::size_t b) {
    return data[2 * a] == data[2 * b] && data[2 * a + 1] == data[2 * b + 1];
  };
  std::size_t run = 1;
  while (run < pairs && samePair(run, 0)) ++run;
  // One repeated pair fills the sector, so 5 bytes do: 512 bytes of 0xE5 become 01 00 01 E5 E5, a
  // count of 256 pairs. Empty data has run 1 but 0 pairs, so it does not get here and data[0] is
  // not read.
  if (data.size() % 2 == 0 && run == pairs) {
    std::vector<std::uint8_t> block{1};
    Put16(block, pairs);
    block.push_back(data[0]);
    block.push_back(data[1]);
    return block;
  }
  std::vector<std::uint8_t> block{2};
  std::vector<std::uint8_t> literal;
  auto flushLiteral = [&] {
    // A fragment's length is one byte, so 600 literal bytes go out as 255, 255 and 90.
    for (std::size_t at = 0; at < literal.size(); at += kLongestFragment) {
      const std::size_t n = std::min(kLongestFragment, literal.size() - at);
      block.push_back(0);
      block.push_back(static_cast<std::uint8_t>(n));
      block.insert(block.end(), literal.begin() + static_cast<std::ptrdiff_t>(at),
                   literal.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    literal.clear();
  };
  std::size_t pair = 0;
  while (pair < pairs) {
    std::size_t same = 1;
    while (pair + same < pairs && same < kLongestFragment && samePair(pair + same, pair)) ++same;
    if (same >= kShortestPairRun) {
      // The waiting literals come before the run in the sector, so they must be written first.
      flushLiteral();
      block.push_back(1);
      block.push_back(static_cast<std::uint8_t>(same));
      block.push_back(data[2 * pair]);
      block.push_back(data[2 * pair + 1]);
      pair += same;
    } else {
      literal.push_back(data[2 * pair]);
      literal.push_back(data[2 * pair + 1]);
      ++pair;
    }
  }
  // Data of odd length has a last byte that belongs to no pair; it joins the final literal.
  literal.insert(literal.end(), data.begin() + static_cast<std::ptrdiff_t>(2 * pairs), data.end());
  flushLiteral();
  // 512 bytes without repeats would take 1 + 3 * 2 + 512 = 519 bytes against 513 raw, so raw is
  // used. On a tie the packed form stays.
  return block.size() > data.size() + 1 ? RawBlock(data) : block;
}

void PutSector(std::vector<std::uint8_t>& out, const TrackToWrite& track, const SectorToWrite& s, bool rawData) {
  std::uint8_t flags = s.td0ExtraFlags;
  if (s.status == SectorStatus::kCrcError) flags |= kCrcErrorFlag;
  // A caller that sets the skipped flag itself keeps it alone, without the no-data flag beside it.
  if (s.status == SectorStatus::kNoData && (flags & kSkippedFlag) == 0) flags |= kNoDataFlag;
  if (s.deletedMark) flags |= kDeletedFlag;
  const std::uint8_t header[5] = {track.cylinder, track.head, s.id, SizeCode(s.data.size()), flags};
  out.insert(out.end(), header, header + 5);
  if (s.status == SectorStatus::kNoData) {
    // With no data to guard, the check byte covers the sector header, and no block follows.
    out.push_back(static_cast<std::uint8_t>(TeleDiskCrc(header)));
    return;
  }
  // The check is taken over the sector's own bytes, not the encoded block, so it is the same for
  // each encoding.
  const std::uint8_t check = static_cast<std::uint8_t>(TeleDiskCrc(s.data));
  // Inverting every bit guarantees a check that does not match.
  out.push_back(s.td0BadCheck ? static_cast<std::uint8_t>(check ^ 0xFF) : check);
  const std::vector<std::uint8_t> block = !s.td0Block.empty() ? s.td0Block
                                          : rawData           ? RawBlock(s.data)
                                                              : PackedBlock(s.data);
  Put16(out, block.size());
  out.insert(out.end(), block.begin(), block.end());
}

}  // namespace

std::vector<std::uint8_t> WriteTd0(const DiskToWrite& disk, const Td0WriteOptions& options) {
  bool twoSides = false;
  std::size_t largestTrack = 0;
  for (const TrackToWrite& track : disk) {
    twoSides = twoSides || track.head == 1;
    std::size_t bytes = 0;
    for (const SectorToWrite& s : track.sectors) bytes += s.data.size();
    // The largest track sets the data rate: 9 sectors of 512 bytes make 4608 and keep kRate250,
    // while 15 make 7680 and pass the limit of 6400.
    largestTrack = std::max(largestTrack, bytes);
  }
  std::vector<std::uint8_t> header = {
      static_cast<std::uint8_t>(options.advancedCompression ? 't' : 'T'),
      static_cast<std::uint8_t>(options.advancedCompression ? 'd' : 'D'),
      0,
      0,
      kVersion,
      largestTrack > 6400 ? kRate500 : kRate250,
      kDriveType,
      static_cast<std::uint8_t>(options.comment.empty() ? 0 : kCommentFlag),
      0,
      static_cast<std::uint8_t>(twoSides ? 2 : 1),
  };
  // The CRC is computed before Put16 appends to the header, so it covers just the ten bytes above.
  Put16(header, TeleDiskCrc(header));

  std::vector<std::uint8_t> body;
  if (!options.comment.empty()) {
    // The CRC precedes the bytes it covers (length, stamp and text), so these are gathered first.
    std::vector<std::uint8_t> block;
    Put16(block, options.comment.size());
    const std::uint8_t stamp[6] = {98, 0, 1, 0, 0, 0};  // 1 January 1998, midnight
    block.insert(block.end(), stamp, stamp + 6);
    block.insert(block.end(), options.comment.begin(), options.comment.end());
    Put16(body, TeleDiskCrc(block));
    body.insert(body.end(), block.begin(), block.end());
  }
  for (const TrackToWrite& track : disk) {
    const std::uint8_t trackHeader[3] = {static_cast<std::uint8_t>(track.sectors.size()), track.cylinder, track.head};
    body.insert(body.end(), trackHeader, trackHeader + 3);
    body.push_back(static_cast<std::uint8_t>(TeleDiskCrc(trackHeader)));
    for (const SectorToWrite& s : track.sectors) PutSector(body, track, s, options.rawData);
  }
  if (options.endMark) {
    // A whole track header, as TeleDisk and libdsk write it (decoders
    // derived from wteledsk leave the last bits of a compressed file unread).
    const std::uint8_t end[3] = {0xFF, 0xFF, 0xFF};
    body.insert(body.end(), end, end + 3);
    body.push_back(static_cast<std::uint8_t>(TeleDiskCrc(end)));
  }

  if (options.advancedCompression) body = EncodeLzhuf(body);
  header.insert(header.end(), body.begin(), body.end());
  return header;
}
