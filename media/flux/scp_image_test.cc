/*
 * Tests the SCP reader on images built in memory, so each case controls the exact bytes it depends
 * on. BuildScp lays out header, track table, track headers and flux; OpenBytes passes them to
 * ScpImage::Open, and the tests then check the revolutions read or the error line. The damage
 * tests patch a good image at fixed offsets, so they rely on BuildScp's layout: the first track
 * header stands at 0x2B0, right after the table.
 */
#include "media/flux/scp_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "testing/flux_test_disk.h"

namespace {

// An SCP image written byte by byte: each track a number and revolutions of
// 16-bit values as they stand in the file.
struct ScpTrack {
  // Used both as the table slot and as the number in the track header, which the reader compares.
  // It must stay below 168, or its offset would be written past the table.
  std::uint8_t number;
  std::vector<std::vector<std::uint16_t>> revolutions;
};

std::vector<std::uint8_t> BuildScp(const std::vector<ScpTrack>& tracks, std::uint8_t flags = 0x01,
                                   std::uint8_t heads = 0, std::uint8_t resolution = 0) {
  // 0x10 header bytes and 168 offsets of four bytes: 16 + 672 = 688 = 0x2B0. The zeros left in
  // place mean absent tracks in the table and 16-bit cells in the header.
  std::vector<std::uint8_t> b(0x2B0, 0);
  // Stores little-endian, as the header structs expect. It indexes the vector afresh on each call,
  // so it still works after the vector has grown.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  std::memcpy(b.data(), "SCP", 3);
  // The file has one revolution count for all tracks, and the reader sizes every track header by
  // it, so each track must list as many revolutions as the first. Shorter ones are given as empty
  // lists.
  b[5] = static_cast<std::uint8_t>(tracks.empty() ? 1 : tracks[0].revolutions.size());
  b[8] = flags;
  b[10] = heads;
  b[11] = resolution;
  for (const ScpTrack& t : tracks) {
    const std::size_t start = b.size();
    put32(0x10 + t.number * 4u, static_cast<std::uint32_t>(start));
    b.insert(b.end(), {'T', 'R', 'K', t.number});
    // Room for all the entries comes before any flux, so that b.size() - start below is the data
    // offset. With two revolutions the first flux lies at 4 + 2 * 12 = 28.
    b.resize(b.size() + t.revolutions.size() * 12);
    for (std::size_t r = 0; r < t.revolutions.size(); ++r) {
      const std::size_t entry = start + 4 + r * 12;
      // 8,000,000 ticks of 25 ns are 200 ms. The reader does not use this index time.
      put32(entry, 8000000);
      put32(entry + 4, static_cast<std::uint32_t>(t.revolutions[r].size()));
      put32(entry + 8, static_cast<std::uint32_t>(b.size() - start));
      for (std::uint16_t v : t.revolutions[r]) {
        // Flux is big-endian, unlike the rest of the file.
        b.insert(b.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
      }
    }
  }
  return b;
}

std::unique_ptr<ScpImage> OpenBytes(std::vector<std::uint8_t> bytes, std::string* error = nullptr,
                                    std::string* warning = nullptr) {
  return ScpImage::Open(std::make_unique<MemoryByteSource>(std::move(bytes)), "disk.scp", error, warning);
}

TEST(ScpImageTest, ReadsTicksWithTheOverflowCodeAndTheResolution) {
  // Each zero adds 0x10000 to the next value that is not zero, so the seven stored values give
  // four transitions, the last being 0x20000 + 1.
  const auto bytes = BuildScp({{0, {{80, 0x0000, 0x0010, 120, 0x0000, 0x0000, 1}}}}, 0x01, 0, 1);
  auto image = OpenBytes(bytes);
  ASSERT_TRUE(image);
  TrackRevolution rev;
  ASSERT_TRUE(image->ReadRevolution(0, 0, 0, 0, rev));
  EXPECT_EQ(rev.kind, TrackRevolution::Kind::kFlux);
  EXPECT_DOUBLE_EQ(rev.tickNs, 50.0);  // resolution 1: ticks of 2 x 25 ns
  EXPECT_EQ(rev.flux, (std::vector<std::uint32_t>{80, 0x10010, 120, 0x20001}));
  EXPECT_EQ(rev.own, 4u);
}

TEST(ScpImageTest, FollowsARevolutionWithTheStartOfTheNext) {
  // Track 2 is cylinder 1, head 0.
  auto image = OpenBytes(BuildScp({{2, {{40, 40, 40}, {80, 80, 80, 80}}}}));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Revolutions(1, 0), 2);
  TrackRevolution rev;
  // Up to 4000 / 1000 + 1 = 5 values may be read ahead, of which the next revolution has four. At
  // 80 * 25 = 2000 ns each, the sum reaches 4000 after two, and the rest are cut off.
  ASSERT_TRUE(image->ReadRevolution(1, 0, 0, 4000, rev));  // 4 us: two values of 2 us
  EXPECT_EQ(rev.flux, (std::vector<std::uint32_t>{40, 40, 40, 80, 80}));
  EXPECT_EQ(rev.own, 3u);
  ASSERT_TRUE(image->ReadRevolution(1, 0, 1, 4000, rev));  // the last: nothing follows
  EXPECT_EQ(rev.own, rev.flux.size());
}

TEST(ScpImageTest, MapsTrackNumbersToCylindersAndHeads) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> numbers;
    std::uint8_t heads;
    std::uint16_t cylinders, imageHeads;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> present;
  };
  // With one side declared, numbers of both parities mean that each number is a cylinder. Even
  // numbers alone are halved, so 0, 2, 4 and 0, 1, 2 both give cylinders 0 to 2.
  const std::vector<Case> cases = {
      {"both sides", {0, 1, 2, 3}, 0, 2, 2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {"side 0 only, numbered cylinder * 2", {0, 2, 4}, 1, 3, 1, {{0, 0}, {1, 0}, {2, 0}}},
      {"side 0 only, numbered 0, 1, 2 by older tools", {0, 1, 2}, 1, 3, 1, {{0, 0}, {1, 0}, {2, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<ScpTrack> tracks;
    for (std::uint8_t n : k.numbers) tracks.push_back({n, {{100, 100}}});
    auto image = OpenBytes(BuildScp(tracks, 0x01, k.heads));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Cylinders(), k.cylinders);
    EXPECT_EQ(image->Heads(), k.imageHeads);
    for (auto [c, h] : k.present) EXPECT_EQ(image->Revolutions(c, h), 1) << c << "/" << h;
  }
}

TEST(ScpImageTest, DropsTheHalfRevolutionOfAnImageNotCuedToTheIndex) {
  // Three revolutions are needed to see the effect of the clear flag: an image of one revolution
  // counts as cued, and its only revolution is kept.
  auto image = OpenBytes(BuildScp({{0, {{1, 2}, {3, 4}, {5, 6}}}}, 0x00));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Revolutions(0, 0), 2);
  TrackRevolution rev;
  ASSERT_TRUE(image->ReadRevolution(0, 0, 0, 0, rev));
  EXPECT_EQ(rev.flux, (std::vector<std::uint32_t>{3, 4}));
}

TEST(ScpImageTest, DropsEmptyTrailingRevolutions) {
  // The empty revolutions point at the very end of the file, which the range check allows for a
  // count of zero.
  auto image = OpenBytes(BuildScp({{0, {{1, 2}, {}, {}}}}));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Revolutions(0, 0), 1);
}

TEST(ScpImageTest, ReadsAFileWhoseChecksumDoesNotMatch) {
  // Damaged flux shows in the sectors' CRCs; the checksum is not read.
  auto bytes = BuildScp({{0, {{100, 100, 100}}}});
  // The low byte of the checksum field, which BuildScp leaves at zero.
  bytes[12] = 0x55;
  std::string warning;
  auto image = OpenBytes(bytes, nullptr, &warning);
  ASSERT_TRUE(image);
  EXPECT_EQ(warning, "");
  EXPECT_EQ(image->Revolutions(0, 0), 1);
}

TEST(ScpImageTest, RefusesRevolutionsThatShareTheirFlux) {
  // Two revolutions of one track each declaring the same 400 values: more
  // flux than the file holds.
  auto bytes = BuildScp({{0, {std::vector<std::uint16_t>(400, 100), {100}}}});
  // Copies the first 12-byte entry over the second. Each revolution then fits the file by itself,
  // but together they declare 800 values, or 1600 bytes, and the file has 688 + 28 + 802 = 1518.
  for (std::size_t i = 0; i < 12; ++i) bytes[0x2B0 + 4 + 12 + i] = bytes[0x2B0 + 4 + i];
  std::string error;
  EXPECT_FALSE(OpenBytes(bytes, &error));
  EXPECT_EQ(error, "'disk.scp' is a corrupt SCP image (its revolutions overlap)");
}

TEST(ScpImageTest, RefusesCorruptAndTruncatedFilesWithOneLine) {
  // Track 0 takes 28 header bytes and 10 of flux from 0x2B0; track 1 follows, and its last
  // revolution ends the file. Cutting one byte therefore damages track 1 revolution 1 and nothing
  // before it.
  const auto good = BuildScp({{0, {{100, 100, 100}, {100, 100}}}, {1, {{100}, {100}}}});
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* error;
  };
  // Offsets from 0x2B0 reach into track 0: 3 is its number, 4 its first entry, 8 that entry's flux
  // count and 12 its data offset. Setting the count's third byte to 0x40 turns 3 into 0x400003 =
  // 4194307.
  const std::vector<Case> cases = {
      {"ten bytes", [](auto& b) { b.resize(10); }, "'disk.scp' is too short to be an SCP image"},
      {"another signature", [](auto& b) { b[0] = 'X'; }, "'disk.scp' is not an SCP image"},
      {"no revolutions", [](auto& b) { b[5] = 0; }, "'disk.scp' is an SCP image with no revolutions"},
      {"8-bit cells", [](auto& b) { b[9] = 8; }, "'disk.scp' is an SCP image of 8-bit cells, which cannot be read"},
      {"three heads", [](auto& b) { b[10] = 3; }, "'disk.scp' is a corrupt SCP image (bad head count)"},
      {"cut inside the track table", [](auto& b) { b.resize(0x100); },
       "'disk.scp' is a truncated SCP image (no track table)"},
      {"cut inside the flux", [](auto& b) { b.resize(b.size() - 1); },
       "'disk.scp' is a truncated SCP image (track 1 revolution 1 is cut off)"},
      {"a track header overwritten", [](auto& b) { b[0x2B0] = 'X'; },
       "'disk.scp' is a corrupt SCP image (track 0 has no track header)"},
      {"a track header of another track", [](auto& b) { b[0x2B3] = 7; },
       "'disk.scp' is a corrupt SCP image (track 0 has no track header)"},
      {"a track offset into the header", [](auto& b) { b[0x10] = 4; b[0x11] = 0; },
       "'disk.scp' is a corrupt SCP image (a track offset points into the header)"},
      {"a revolution's offset past the end", [](auto& b) { b[0x2B0 + 12] = 0xFF; b[0x2B0 + 13] = 0xFF; },
       "'disk.scp' is a truncated SCP image (track 0 revolution 0 is cut off)"},
      {"no tracks", [](auto& b) { std::fill(b.begin() + 0x10, b.begin() + 0x2B0, 0); },
       "'disk.scp' is an SCP image with no tracks"},
      {"a revolution longer than any", [](auto& b) { b[0x2B0 + 4 + 4 + 2] = 0x40; },
       "'disk.scp' is a corrupt SCP image (track 0 revolution 0 holds 4194307 flux values; a revolution holds at "
       "most 2097152)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh copy, so that damage does not add up from case to case.
    auto bytes = good;
    k.damage(bytes);
    std::string error;
    EXPECT_FALSE(OpenBytes(bytes, &error));
    EXPECT_EQ(error, k.error);
  }
}

}  // namespace
