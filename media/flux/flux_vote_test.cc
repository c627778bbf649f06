// The vote on a worn disk, end to end: flux whose jitter makes every
// revolution of many sectors fail its CRC, each at other bits.
#include <gtest/gtest.h>

#include "testing/flux_test_disk.h"
#include "tools/flux/word_recall.h"

namespace {

constexpr std::uint16_t kCylinders = 2;

TEST(FluxVoteTest, OnAWornDiskTheVoteGetsBackMoreWordsAndRepairsNothingFalsely) {
  const std::vector<std::uint8_t> disk = TextDisk();
  FluxRenderOptions options;
  options.jitterNs = 150;  // 15 % of a cell, past what any clock reads: many sectors fail on every revolution
  options.seed = 8;
  const auto scp = RenderScp(disk, kCylinders, {}, options);
  auto plain = FluxSectorSource::Open(OpenScpBytes(scp), "disk", false, nullptr);
  auto voting = FluxSectorSource::Open(OpenScpBytes(scp), "disk", true, nullptr);
  ASSERT_TRUE(plain && voting);

  int damaged = 0, falseGood = 0, votedGood = 0;
  WordCount last, vote;
  std::vector<std::uint8_t> out(512), lastCopy(512);
  for (std::uint16_t c = 0; c < kCylinders; ++c) {
    for (std::uint16_t h = 0; h < 2; ++h) {
      for (std::uint16_t s = 0; s < 18; ++s) {
        const std::size_t at = ((std::size_t{c} * 2 + h) * 18 + s) * 512;
        const std::span<const std::uint8_t> truth(disk.data() + at, 512);
        bool read = false;
        for (int attempt = 0; attempt < 3 && !read; ++attempt) {
          const SectorStatus status = plain->ReadSector(c, h, s, attempt, out.data());
          read = status == SectorStatus::kGood;
          if (read && !std::equal(truth.begin(), truth.end(), out.begin())) ++falseGood;
          if (status == SectorStatus::kCrcError) lastCopy = out;
        }
        if (read) continue;
        ++damaged;
        last += CountWords(truth, lastCopy);
        const SectorStatus voted = voting->ReadSector(c, h, s, 0, out.data());
        ASSERT_NE(voted, SectorStatus::kNoData);
        if (voted == SectorStatus::kGood) {
          ++votedGood;
          if (!std::equal(truth.begin(), truth.end(), out.begin())) ++falseGood;
        }
        vote += CountWords(truth, out);
      }
    }
  }
  RecordProperty("damaged_sectors", damaged);
  RecordProperty("voted_good", votedGood);
  ASSERT_GE(damaged, 10);         // the disk is as worn as meant
  EXPECT_EQ(falseGood, 0);
  EXPECT_GT(votedGood, damaged / 2);
  EXPECT_GT(vote.matched, last.matched);
  EXPECT_GE(vote.Precision(), last.Precision());
}

}  // namespace
