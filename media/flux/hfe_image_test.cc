/*
 * Builds tiny one-cylinder images in memory and checks what the reader makes of them. BuildHfe
 * lays out the header, the track list and the interleaved blocks, OpenBytes hands the bytes to the
 * reader, and CellsOf spells out the cells expected back. Tests give side bytes in reading order,
 * so the bit reversal happens in the builder alone. The last test damages a good image in one way
 * at a time and checks the exact error line.
 */
#include "media/flux/hfe_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Bit i moves to bit 7 - i: 0x12 (00010010) becomes 0x48 (01001000).
std::uint8_t Reversed(std::uint8_t b) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<std::uint8_t>(r | (((b >> i) & 1) << (7 - i)));
  return r;
}

// An HFE image of one cylinder whose sides hold `sides` (bytes as read
// most significant cell first; written least significant first).
std::vector<std::uint8_t> BuildHfe(int version, const std::vector<std::vector<std::uint8_t>>& sides,
                                   std::uint16_t bitRate = 250) {
  // Two 512-byte blocks, the header and the track list; bytes not set below stay 0xFF.
  std::vector<std::uint8_t> b(1024, 0xFF);
  std::memcpy(b.data(), version == 3 ? "HXCHFEV3" : "HXCPICFE", 8);
  b[8] = 0;
  b[9] = 1;  // one cylinder
  b[10] = static_cast<std::uint8_t>(sides.size());
  b[11] = 0;
  b[12] = static_cast<std::uint8_t>(bitRate);
  b[13] = static_cast<std::uint8_t>(bitRate >> 8);
  b[18] = 1;  // track list in block 1
  b[19] = 0;
  // The first side's length stands for both, so two sides must be equally long. The track list
  // holds it doubled, even for one side, in 16 bits: 300 bytes give 600, written 0x58, 0x02.
  const std::size_t length = sides[0].size();
  b[512] = 2;  // cylinder 0 in block 2
  b[513] = 0;
  b[514] = static_cast<std::uint8_t>(2 * length);
  b[515] = static_cast<std::uint8_t>((2 * length) >> 8);
  // A side of 300 bytes takes two rounds; in the second, each half holds 44 bytes of data and 212
  // of filler.
  for (std::size_t block = 0; block * 256 < length; ++block) {
    for (std::size_t s = 0; s < 2; ++s) {
      for (std::size_t k = 0; k < 256; ++k) {
        const std::size_t at = block * 256 + k;
        // The side count is tested first, so a missing second side is not indexed; its half is all
        // filler.
        b.push_back(s < sides.size() && at < length ? Reversed(sides[s][at]) : 0x11);
      }
    }
  }
  return b;
}

std::unique_ptr<HfeImage> OpenBytes(std::vector<std::uint8_t> bytes, std::string* error = nullptr) {
  return HfeImage::Open(std::make_unique<MemoryByteSource>(std::move(bytes)), "disk.hfe", error);
}

// One element per cell, bit 7 first: 0xA0 gives 1, 0, 1, 0, 0, 0, 0, 0.
std::vector<std::uint8_t> CellsOf(std::initializer_list<std::uint8_t> bytes) {
  std::vector<std::uint8_t> cells;
  for (std::uint8_t b : bytes) {
    for (int i = 7; i >= 0; --i) cells.push_back(static_cast<std::uint8_t>((b >> i) & 1));
  }
  return cells;
}

TEST(HfeImageTest, ReadsEachSideFromItsHalfOfEveryBlock) {
  // 300 bytes run on into a second block, and the XOR makes the sides differ at every index, so
  // swapped sides or a misplaced block would show.
  std::vector<std::uint8_t> side0(300), side1(300);
  for (std::size_t i = 0; i < 300; ++i) {
    side0[i] = static_cast<std::uint8_t>(i);
    side1[i] = static_cast<std::uint8_t>(0xA0 ^ i);
  }
  auto image = OpenBytes(BuildHfe(1, {side0, side1}));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Cylinders(), 1);
  EXPECT_EQ(image->Heads(), 2);
  for (std::uint16_t head = 0; head < 2; ++head) {
    TrackRevolution rev;
    ASSERT_TRUE(image->ReadRevolution(0, head, 0, 0, rev));
    EXPECT_EQ(rev.kind, TrackRevolution::Kind::kCells);
    EXPECT_DOUBLE_EQ(rev.cellNs, 2000.0);  // 250 kbit/s of data, cells at twice that
    ASSERT_EQ(rev.cells.size(), 2400u);
    const auto& side = head == 0 ? side0 : side1;
    // Bytes next to the border at 256, and the last one before the filler.
    for (std::size_t i : {0u, 1u, 255u, 256u, 299u}) {
      const auto expected = CellsOf({side[i]});
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rev.cells.begin() + static_cast<std::ptrdiff_t>(i * 8)))
          << "head " << head << " byte " << i;
    }
  }
}

TEST(HfeImageTest, ATrackIsALoopSoItsStartFollowsItsEnd) {
  auto image = OpenBytes(BuildHfe(1, {{0x12, 0x34, 0x56, 0x78}}, 500));
  ASSERT_TRUE(image);
  TrackRevolution rev;
  ASSERT_TRUE(image->ReadRevolution(0, 0, 0, 10000, rev));  // 10 us: ten 1 us cells
  // Only the 32 cells of the four bytes are the revolution's own; the ten after them are its first
  // ten again.
  EXPECT_EQ(rev.own, 32u);
  ASSERT_EQ(rev.cells.size(), 42u);
  EXPECT_TRUE(std::equal(rev.cells.begin() + 32, rev.cells.end(), rev.cells.begin()));
}

TEST(HfeImageTest, Version3OpcodesAndWeakCells) {
  const std::vector<std::uint8_t> stream{0xF2, 36,    // bit rate: passed over
                                         0xF0,        // nothing
                                         0xF1,        // the index: passed over
                                         0xAA,        // cells 10101010
                                         0xF3, 3,     // skip the first 3 cells of...
                                         0x1F,        // ...00011111
                                         0xF4,        // 8 weak cells
                                         0x55};
  auto image = OpenBytes(BuildHfe(3, {stream}));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Revolutions(0, 0), 3);  // a track with weak cells reads anew each turn
  std::vector<std::vector<std::uint8_t>> turns;
  for (int r = 0; r < 3; ++r) {
    TrackRevolution rev;
    ASSERT_TRUE(image->ReadRevolution(0, 0, r, 0, rev));
    ASSERT_EQ(rev.cells.size(), 8u + 5u + 8u + 8u);
    auto expect = CellsOf({0xAA, 0x1F});
    // Drops cells 8 to 10, the skipped ones of 0x1F, which leaves 13 cells before the weak ones.
    expect.erase(expect.begin() + 8, expect.begin() + 11);
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), rev.cells.begin()));
    const auto tail = CellsOf({0x55});
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), rev.cells.begin() + 21));
    for (std::size_t k : {0u, 2u, 4u, 6u, 7u}) EXPECT_EQ(rev.cells[13 + k], 0) << k;  // data cells only
    turns.emplace_back(rev.cells.begin() + 13, rev.cells.begin() + 21);
    TrackRevolution again;
    ASSERT_TRUE(image->ReadRevolution(0, 0, r, 0, again));
    EXPECT_EQ(again.cells, rev.cells);  // the same turn reads the same
  }
  // Only offsets 1, 3 and 5 of the weak cells can be set, which leaves eight patterns, so two
  // turns may agree by chance. The test asks only that not all three do.
  EXPECT_FALSE(turns[0] == turns[1] && turns[1] == turns[2]);
}

TEST(HfeImageTest, RefusesCorruptAndTruncatedFilesWithOneLine) {
  // This image is 2048 bytes long. The last case cuts it to 1592: side 0's final 44 bytes end at
  // 1580, but side 1's would start at 1792.
  const auto good = BuildHfe(1, {std::vector<std::uint8_t>(300, 0x92), std::vector<std::uint8_t>(300, 0x49)});
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"ten bytes", [](auto& b) { b.resize(10); }, "'disk.hfe' is too short to be an HFE image"},
      {"another signature", [](auto& b) { b[3] = 'X'; }, "'disk.hfe' is not an HFE image"},
      {"a later revision", [](auto& b) { b[8] = 2; }, "'disk.hfe' is an HFE image of a revision that cannot be read"},
      {"no cylinders", [](auto& b) { b[9] = 0; }, "'disk.hfe' is an HFE image with no tracks"},
      {"three sides", [](auto& b) { b[10] = 3; }, "'disk.hfe' is a corrupt HFE image (bad side count)"},
      {"no bit rate", [](auto& b) { b[12] = b[13] = 0; }, "'disk.hfe' is a corrupt HFE image (no bit rate)"},
      {"a track list past the end", [](auto& b) { b[18] = 9; }, "'disk.hfe' is a truncated HFE image (no track list)"},
      {"cut inside side 1", [](auto& b) { b.resize(b.size() - 256 - 200); },
       "'disk.hfe' is a truncated HFE image (cylinder 0 is cut off)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case damages a fresh copy, so the faults do not add up.
    auto bytes = good;
    k.damage(bytes);
    std::string error;
    EXPECT_FALSE(OpenBytes(bytes, &error));
    EXPECT_EQ(error, k.error);
  }
  std::string error;
  // 0xF2 needs a value byte, but the track's length ends with the opcode; the filler behind it
  // does not count. Open itself refuses this, before any revolution is read.
  EXPECT_FALSE(OpenBytes(BuildHfe(3, {{0xAA, 0xAA, 0xF2}}), &error));
  EXPECT_EQ(error, "'disk.hfe' is a corrupt HFE image (cylinder 0 ends inside an opcode)");
}

}  // namespace
