/*
 * Marks sectors of a small disk by hand and checks what At, Counts and Changes report, then resets
 * the map to another layout.
 */
#include "ui/sector_map.h"

#include <gtest/gtest.h>

namespace {

TEST(SectorMap, KeepsEachSectorsStateAndCountsThem) {
  // 2 heads, 40 cylinders and 9 sectors make 720 sectors, numbered from 0, so (39, 1, 8) is the
  // last one and cylinder 40 is outside.
  const DiskGeometry layout{2, 40, 9, 512};
  SectorMap map;
  map.Reset(layout);
  EXPECT_EQ(map.Counts()[static_cast<int>(SectorState::kNotTried)], SectorCount(layout));
  const std::uint32_t before = map.Changes();
  map.Mark(0, 0, 0, SectorOutcome::kGood);
  map.Mark(39, 1, 8, SectorOutcome::kDamagedKept);
  map.Mark(5, 0, 3, SectorOutcome::kDamaged);
  map.Mark(5, 0, 4, SectorOutcome::kFailed);
  map.Mark(40, 0, 0, SectorOutcome::kFailed);  // beyond the disk: ignored
  EXPECT_GT(map.Changes(), before);
  EXPECT_EQ(map.At(0, 0, 0), SectorState::kGood);
  EXPECT_EQ(map.At(39, 1, 8), SectorState::kDamagedKept);
  EXPECT_EQ(map.At(5, 0, 3), SectorState::kDamaged);
  EXPECT_EQ(map.At(5, 0, 4), SectorState::kFailed);
  EXPECT_EQ(map.At(0, 1, 0), SectorState::kNotTried);  // head 1 is another sector than head 0
  EXPECT_EQ(map.At(40, 0, 0), SectorState::kNotTried);
  const auto counts = map.Counts();
  // 720 less the four marked leaves 716; the mark beyond the disk must not count.
  EXPECT_EQ(counts[static_cast<int>(SectorState::kNotTried)], SectorCount(layout) - 4);
  for (SectorState s : {SectorState::kGood, SectorState::kDamagedKept, SectorState::kDamaged, SectorState::kFailed}) {
    EXPECT_EQ(counts[static_cast<int>(s)], 1u);
  }
  // A new scan, maybe of another layout, starts untried.
  map.Reset(kHighDensity1440);
  // This sector was good before the reset.
  EXPECT_EQ(map.At(0, 0, 0), SectorState::kNotTried);
  EXPECT_EQ(map.Counts()[static_cast<int>(SectorState::kNotTried)], SectorCount(kHighDensity1440));
}

}  // namespace
