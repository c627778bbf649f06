/*
 * Reads HFE floppy images, versions 1 and 3, and hands out each track side as a list of cells, one
 * byte per cell. Open checks the header, fills the track table and, for version 3, walks every
 * stream once to find weak cells and cut-off opcodes. ReadRevolution later gathers one side's
 * interleaved chunks and expands them into cells, starting again from the file on each call. Both
 * go through the scratch buffer side_, so a new read overwrites the last one's bytes.
 */
#include "media/flux/hfe_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "media/fixed_random.h"
#include "media/flux/byte_order.h"

namespace {

#pragma pack(push, 1)
// The start of the header block, little-endian.
struct HfeHeader {
  char signature[8];  // "HXCPICFE" (version 1) or "HXCHFEV3"
  std::uint8_t formatRevision;
  std::uint8_t cylinders;
  std::uint8_t sides;
  std::uint8_t encoding;
  std::uint16_t bitRate;  // kbit/s of data: cells come at twice the rate
  std::uint16_t rpm;
  std::uint8_t interfaceMode;
  std::uint8_t reserved;
  std::uint16_t trackListBlock;  // in 512-byte blocks
};
#pragma pack(pop)
// Open copies the file's bytes straight over the struct, which only works with no padding and the
// file's byte order.
static_assert(sizeof(HfeHeader) == 20);
static_assert(std::endian::native == std::endian::little);

constexpr std::uint64_t kBlock = 512;
// Each block holds 256 bytes of side 0, then 256 of side 1.
constexpr std::size_t kSideChunk = 256;
// The version 3 opcodes, as bytes read most significant bit first.
constexpr std::uint8_t kOpcodeMask = 0xF0;
constexpr std::uint8_t kNop = 0xF0;
constexpr std::uint8_t kSetIndex = 0xF1;
constexpr std::uint8_t kSetBitRate = 0xF2;
constexpr std::uint8_t kSkipBits = 0xF3;
constexpr std::uint8_t kRandom = 0xF4;
// The cells of a random byte that may hold a transition (as the emulator
// plays it: data cells only).
constexpr std::uint8_t kRandomCells = 0x54;
// A weak track claims several revolutions so that repeated reads see differing cells; other tracks
// would only repeat themselves.
constexpr int kWeakRevolutions = 3;

// Swaps nibbles, then pairs, then neighbouring bits: 0x01 becomes 0x10, 0x40 and finally 0x80.
// Stored bytes carry their first cell in the lowest bit.
std::uint8_t Reversed(std::uint8_t b) {
  b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Drops the first `skip` cells of the byte: a skip of 3 appends 5 cells.
void PushBits(std::uint8_t byte, unsigned skip, std::vector<std::uint8_t>& cells) {
  for (unsigned bit = skip; bit < 8; ++bit) cells.push_back(static_cast<std::uint8_t>((byte >> (7 - bit)) & 1));
}

std::string Named(const std::string& path, const std::string& what) { return "'" + path + "' " + what; }

}  // namespace

std::unique_ptr<HfeImage> HfeImage::Open(std::unique_ptr<ByteSource> bytes, const std::string& path,
                                         std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = Named(path, what);
    return nullptr;
  };
  std::array<std::uint8_t, sizeof(HfeHeader)> head{};
  if (!bytes->ReadAt(0, head)) return fail("is too short to be an HFE image");
  HfeHeader header;
  std::memcpy(&header, head.data(), sizeof header);
  std::unique_ptr<HfeImage> image(new HfeImage(std::move(bytes)));
  if (std::memcmp(header.signature, "HXCHFEV3", 8) == 0) {
    image->version3_ = true;
  } else if (std::memcmp(header.signature, "HXCPICFE", 8) != 0) {
    return fail("is not an HFE image");
  }
  if (header.formatRevision > 1) return fail("is an HFE image of a revision that cannot be read");
  if (header.cylinders == 0) return fail("is an HFE image with no tracks");
  if (header.sides < 1 || header.sides > 2) return fail("is a corrupt HFE image (bad side count)");
  if (header.bitRate == 0) return fail("is a corrupt HFE image (no bit rate)");
  // For example, 250 kbit/s gives cells of 2000 ns. The zero check above keeps this division
  // valid.
  image->cellNs_ = 500000.0 / header.bitRate;
  image->cylinders_ = header.cylinders;
  image->heads_ = header.sides;

  ByteSource& file = *image->bytes_;
  std::vector<std::uint8_t> list(std::size_t{header.cylinders} * 4);
  if (!file.ReadAt(std::uint64_t{header.trackListBlock} * kBlock, list)) {
    return fail("is a truncated HFE image (no track list)");
  }
  for (std::size_t c = 0; c < header.cylinders; ++c) {
    Track track;
    track.offset = std::uint64_t{Le16(list, c * 4)} * kBlock;
    // The length counts the bytes of both sides together.
    track.length = Le16(list, c * 4 + 2);
    // The last byte of the last side's last chunk must be in the file.
    const std::uint64_t perSide = track.length / 2;
    // With two sides and a length of 25000, a side has 12500 bytes and its last chunk is number
    // 48, holding 212 bytes. The end is then offset + 24576 + 256 + 212, beyond offset + length.
    // An empty track is left out because perSide - 1 would wrap around.
    if (perSide > 0) {
      const std::uint64_t lastChunk = (perSide - 1) / kSideChunk;
      const std::uint64_t end = track.offset + lastChunk * kBlock + (image->heads_ - 1) * kSideChunk +
                                (perSide - lastChunk * kSideChunk);
      if (end > file.Size()) return fail("is a truncated HFE image (cylinder " + std::to_string(c) + " is cut off)");
    }
    image->tracks_.push_back(track);
  }
  // Find the tracks with weak cells, and check every version 3 stream.
  std::vector<std::uint8_t> cells;
  for (std::size_t c = 0; image->version3_ && c < image->tracks_.size(); ++c) {
    for (std::uint16_t h = 0; h < image->heads_; ++h) {
      Track& track = image->tracks_[c];
      if (!image->ReadSide(track, h, image->side_)) return fail("cannot be read");
      cells.clear();
      bool weak = false;
      // Any seed will do here: opcodes are recognised in the stored bytes, so random values change
      // neither the result nor the weak flag.
      if (!image->Cells(image->side_, 0, cells, &weak)) {
        return fail("is a corrupt HFE image (cylinder " + std::to_string(c) + " ends inside an opcode)");
      }
      track.weak[h] = weak;
    }
  }
  return image;
}

int HfeImage::Revolutions(std::uint16_t cylinder, std::uint16_t head) const {
  if (cylinder >= tracks_.size() || head >= heads_ || tracks_[cylinder].length / 2 == 0) return 0;
  return tracks_[cylinder].weak[head] ? kWeakRevolutions : 1;
}

bool HfeImage::ReadSide(const Track& track, std::uint16_t head, std::vector<std::uint8_t>& side) {
  const std::size_t perSide = track.length / 2;
  side.resize(perSide);
  for (std::size_t done = 0, block = 0; done < perSide; done += kSideChunk, ++block) {
    const std::size_t n = std::min(kSideChunk, perSide - done);
    const std::uint64_t at = track.offset + block * kBlock + std::uint64_t{head} * kSideChunk;
    if (!bytes_->ReadAt(at, std::span<std::uint8_t>(side).subspan(done, n))) return false;
  }
  return true;
}

// Appends to `cells` without clearing it, and only ever sets `*weak` to true, so the caller resets
// both. Fails only when the stream ends before an opcode's operand.
bool HfeImage::Cells(const std::vector<std::uint8_t>& side, std::uint64_t seed, std::vector<std::uint8_t>& cells,
                     bool* weak) const {
  FixedRandom random(seed);  // weak cells differ from revolution to revolution, not from run to run
  // Holds until the next byte that yields cells, even across other opcodes.
  unsigned skip = 0;
  for (std::size_t i = 0; i < side.size(); ++i) {
    const std::uint8_t byte = Reversed(side[i]);
    // Version 1 has no opcodes, so there a byte with a high nibble of F is plain cells.
    if (!version3_ || (byte & kOpcodeMask) != kOpcodeMask) {
      PushBits(byte, skip, cells);
      skip = 0;
      continue;
    }
    switch (byte) {
      case kSetBitRate:
        // Steps over the operand so that it is not taken for cells; the rate itself is ignored and
        // cellNs_ holds for the whole track.
        if (++i >= side.size()) return false;
        break;
      case kSkipBits:
        if (++i >= side.size()) return false;
        skip = Reversed(side[i]) & 7u;
        break;
      case kRandom:
        PushBits(static_cast<std::uint8_t>(random.Next() & kRandomCells), skip, cells);
        skip = 0;
        if (weak != nullptr) *weak = true;
        break;
      case kNop:
      case kSetIndex:
      default:
        break;
    }
  }
  return true;
}

bool HfeImage::ReadRevolution(std::uint16_t cylinder, std::uint16_t head, int revolution, double followNs,
                              TrackRevolution& out) {
  // Also the bounds check for indexing tracks_ below.
  if (Revolutions(cylinder, head) == 0) return false;
  if (!ReadSide(tracks_[cylinder], head, side_)) return false;
  out.kind = TrackRevolution::Kind::kCells;
  out.cellNs = cellNs_;
  out.cells.clear();
  // The same cylinder, head and revolution give the same weak cells on every read.
  const std::uint64_t seed =
      (std::uint64_t{cylinder} << 32) ^ (std::uint64_t{head} << 16) ^ static_cast<unsigned>(revolution);
  if (!Cells(side_, seed, out.cells, nullptr)) return false;
  out.own = out.cells.size();
  // The track is a loop: what follows its end is its own start.
  const auto follow = std::min(out.own, static_cast<std::size_t>(followNs / cellNs_));
  // The count is capped at one turn and fixed before the list grows, so only the turn's own cells
  // are copied. At 2000 ns a cell, a followNs of 10000 adds 5.
  for (std::size_t i = 0; i < follow; ++i) out.cells.push_back(out.cells[i]);
  return true;
}
