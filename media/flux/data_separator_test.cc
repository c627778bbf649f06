#include "media/flux/data_separator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "media/fixed_random.h"
#include "media/flux/clock_fit.h"
#include "media/flux/mfm_track_decoder.h"
#include "tools/flux/mfm_track_encoder.h"

namespace {

// The cells of a formatted 1.44 MB track holding text.
std::vector<std::uint8_t> TrackCells(const TrackFormat& format) {
  std::vector<std::uint8_t> data(std::size_t{format.sectors} * 512);
  const std::string text = "It was a dark and stormy night; the disk spun on. ";
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(text[i % text.size()]);
  return EncodeMfm(LayOutTrack(0, 0, data, format).bytes);
}

// The flux a drive reads from `cells` written with cells of `cellNs`, the
// disk turning at `speed(share of the turn)` times the nominal speed, each
// transition off its place by a normal error of deviation `jitterNs`, cut
// off at `clip` deviations if that is not 0.
std::vector<std::uint32_t> FluxOf(const std::vector<std::uint8_t>& cells, double cellNs,
                                  const std::function<double(double)>& speed, double jitterNs, std::uint64_t seed,
                                  double clip = 0) {
  FixedRandom random(seed);
  std::vector<std::uint32_t> flux;
  double at = 0, last = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const double cell = cellNs / speed(static_cast<double>(i) / static_cast<double>(cells.size()));
    if (cells[i] != 0) {
      double jitter = random.Normal(jitterNs);
      if (clip > 0) jitter = std::clamp(jitter, -clip * jitterNs, clip * jitterNs);
      const double when = at + cell / 2 + jitter;
      const auto ticks = static_cast<std::uint32_t>(std::lround(when - last));  // 1 ns ticks
      flux.push_back(ticks);
      last += ticks;
    }
    at += cell;
  }
  return flux;
}

// The cells before the index mark's sync: 80 gap bytes and 12 zeros.
constexpr std::size_t kSettled = 92 * 16;

struct DriftCase {
  const char* what;
  std::function<double(double)> speed;
};

const DriftCase kDrifts[] = {
    {"nominal speed", [](double) { return 1.0; }},
    {"3 % fast all the way", [](double) { return 1.03; }},
    {"3 % slow all the way", [](double) { return 0.97; }},
    {"wobbling 3 % either way twice a turn", [](double x) { return 1 + 0.03 * std::sin(4 * std::numbers::pi * x); }},
    {"sliding from 3 % slow to 3 % fast", [](double x) { return 0.97 + 0.06 * x; }},
};

struct RateCase {
  const char* what;
  int kbit;
  double cellNs;
  TrackFormat format;
};

const RateCase kRates[] = {
    {"500 kbit/s", 500, kCellNs500k, TrackFormat{18, 2, 84, 1, 12500}},
    {"300 kbit/s", 300, kCellNs300k, TrackFormat{9, 2, 84, 1, 6250}},
    {"250 kbit/s", 250, kCellNs250k, TrackFormat{9, 2, 84, 1, 6250}},
};

TEST(DataSeparatorTest, HoldsLockThroughDriftAndJitterAtEveryRate) {
  for (const RateCase& rate : kRates) {
    const std::vector<std::uint8_t> cells = TrackCells(rate.format);
    for (const DriftCase& drift : kDrifts) {
      SCOPED_TRACE(std::string(rate.what) + ", " + drift.what);
      // A worn disk: transitions off their place by 8 % of a cell.
      const auto flux = FluxOf(cells, rate.cellNs, drift.speed, 0.08 * rate.cellNs, 7);
      const CellLength length = EstimateCellLength(flux, 1.0);
      EXPECT_DOUBLE_EQ(length.nominalNs, rate.cellNs);
      std::vector<std::uint8_t> out;
      DataSeparator separator(length);
      separator.Run(flux, 1.0, flux.size(), out, 1 << 20);
      // The index falls anywhere in a cell, so the count of cells before the
      // first transition may be one out, and the loop settles in the gap
      // after it; from the index mark's sync on not one cell is wrong.
      std::size_t wrong = cells.size();
      for (long shift = -1; shift <= 1; ++shift) {
        std::size_t w = 0;
        for (std::size_t i = kSettled; i < out.size() && i + shift < cells.size(); ++i) {
          w += (out[i] & kCellTransition) != cells[static_cast<std::size_t>(static_cast<long>(i) + shift)];
        }
        wrong = std::min(wrong, w);
      }
      EXPECT_EQ(wrong, 0u);
      // The last transition is the last cell the flux can tell of.
      EXPECT_GT(out.size(), cells.size() - 64);
      EXPECT_LE(out.size(), cells.size() + 1);
    }
  }
}

TEST(DataSeparatorTest, ABadlyPlacedTransitionCostsABitNotTheRestOfTheTrack) {
  // Weak bits: now and then a transition lies nearly half a cell off, to
  // either side. Each may be read in the wrong cell, but the loop must not
  // lose its count of cells.
  const std::vector<std::uint8_t> cells = TrackCells(kRates[0].format);
  FixedRandom random(21);
  std::vector<std::uint32_t> flux;
  double last = 0;
  int displaced = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i] == 0) continue;
    double when = (static_cast<double>(i) + 0.5) * 1000 + random.Normal(60);
    if (i > kSettled && random.Below(500) == 0) {
      when += (random.Below(2) != 0 ? 1 : -1) * (400 + random.Uniform() * 150);
      ++displaced;
    }
    flux.push_back(static_cast<std::uint32_t>(std::lround(when - last)));
    last += flux.back();
  }
  std::vector<std::uint8_t> out;
  DataSeparator({1000, 1000}).Run(flux, 1.0, flux.size(), out, 1 << 20);
  std::size_t wrong = 0;
  for (std::size_t i = kSettled; i < std::min(out.size(), cells.size()); ++i) {
    wrong += (out[i] & kCellTransition) != cells[i];
  }
  ASSERT_GT(displaced, 100);
  EXPECT_LE(wrong, 2u * static_cast<std::size_t>(displaced));
}

TEST(DataSeparatorTest, EstimatesTheDataRateAndTheSpeedFromTheTransitions) {
  for (const RateCase& rate : kRates) {
    SCOPED_TRACE(rate.what);
    // A disk turning 3 % fast.
    const auto flux = FluxOf(TrackCells(rate.format), rate.cellNs, kDrifts[1].speed, 0.05 * rate.cellNs, 3);
    const CellLength length = EstimateCellLength(flux, 1.0);
    EXPECT_DOUBLE_EQ(length.nominalNs, rate.cellNs);
    EXPECT_NEAR(length.measuredNs, rate.cellNs / 1.03, rate.cellNs * 0.003);
    // Ticks of 25 ns, as an SCP image counts them.
    std::vector<std::uint32_t> coarse;
    for (std::uint32_t t : flux) coarse.push_back((t + 12) / 25);
    EXPECT_DOUBLE_EQ(EstimateCellLength(coarse, 25.0).nominalNs, rate.cellNs);
  }
}

TEST(DataSeparatorTest, MarksHowFarEachTransitionLayFromItsCell) {
  // Transitions 2, 3 and 4 cells apart, the second 0.25 cell late.
  const std::vector<std::uint32_t> flux{2000, 3250, 3900};
  std::vector<std::uint8_t> out;
  DataSeparator({1000, 1000}).Run(flux, 1.0, flux.size(), out, 100);
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[1], kCellTransition);
  EXPECT_EQ(CellOffset(out[4]), 32);  // a quarter of a cell, in 128ths
  EXPECT_LT(CellOffset(out[8]), 32);  // the loop moved toward the late transition
  for (std::size_t i : {0u, 2u, 3u, 5u, 6u, 7u}) EXPECT_EQ(out[i], 0) << i;
}

TEST(DataSeparatorTest, NeverGrowsPastItsLimitOnAHugeGap) {
  const std::vector<std::uint32_t> flux{2000, 0xFFFFFFFF, 2000};
  std::vector<std::uint8_t> out;
  const std::size_t own = DataSeparator({1000, 1000}).Run(flux, 1.0, 1, out, 5000);
  EXPECT_EQ(out.size(), 5000u);
  EXPECT_EQ(own, 2u);  // the first transition alone belongs to the revolution
}

// How many of the sectors in `cells` read good.
int GoodSectors(const std::vector<std::uint8_t>& cells) {
  int good = 0;
  for (const DecodedSector& s : DecodeMfmTrack(cells, cells.size()).sectors) good += s.crcOk ? 1 : 0;
  return good;
}

TEST(ClockFitTest, ReadsWhatTheLoopReadsAtEveryRateAndDrift) {
  ClockFit fit;  // one fit for all, as the flux source keeps one
  for (const RateCase& rate : kRates) {
    const std::vector<std::uint8_t> cells = TrackCells(rate.format);
    for (const DriftCase& drift : kDrifts) {
      SCOPED_TRACE(std::string(rate.what) + ", " + drift.what);
      const auto flux = FluxOf(cells, rate.cellNs, drift.speed, 0.08 * rate.cellNs, 7);
      std::vector<std::uint8_t> out;
      const std::size_t own = fit.Run(flux, 1.0, flux.size(), EstimateCellLength(flux, 1.0), out, 1 << 20);
      EXPECT_EQ(own, out.size());
      std::size_t wrong = cells.size();
      for (long shift = -1; shift <= 1; ++shift) {
        std::size_t w = 0;
        for (std::size_t i = kSettled; i < out.size() && i + shift < cells.size(); ++i) {
          w += (out[i] & kCellTransition) != cells[static_cast<std::size_t>(static_cast<long>(i) + shift)];
        }
        wrong = std::min(wrong, w);
      }
      EXPECT_EQ(wrong, 0u);
      EXPECT_EQ(GoodSectors(out), rate.format.sectors);
    }
  }
}

TEST(ClockFitTest, ReadsThroughJitterThatThrowsTheLoop) {
  // Transitions off their place by 13 % of a cell (cut off at 3.5 times
  // that, under half a cell even 3 % fast): a clock known exactly would
  // read every cell.
  const RateCase& rate = kRates[0];
  const std::vector<std::uint8_t> cells = TrackCells(rate.format);
  ClockFit fit;
  int loopTotal = 0, fitTotal = 0;
  for (const DriftCase& drift : kDrifts) {
    SCOPED_TRACE(drift.what);
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      const auto flux = FluxOf(cells, rate.cellNs, drift.speed, 0.13 * rate.cellNs, seed, 3.5);
      const CellLength length = EstimateCellLength(flux, 1.0);
      std::vector<std::uint8_t> out;
      DataSeparator(length).Run(flux, 1.0, flux.size(), out, 1 << 20);
      loopTotal += GoodSectors(out);
      fit.Run(flux, 1.0, flux.size(), length, out, 1 << 20);
      const int good = GoodSectors(out);
      EXPECT_GE(good, rate.format.sectors - 1) << "seed " << seed;
      fitTotal += good;
    }
  }
  RecordProperty("loop_sectors", loopTotal);
  RecordProperty("fit_sectors", fitTotal);
  EXPECT_GT(fitTotal, 2 * loopTotal);
}

TEST(ClockFitTest, KeepsToItsLimitsOnFluxThatIsNotADisk) {
  ClockFit fit;
  std::vector<std::uint8_t> out{1, 2, 3};
  EXPECT_EQ(fit.Run({}, 1.0, 0, {1000, 1000}, out, 100), 0u);
  EXPECT_TRUE(out.empty());
  // One transition; then a gap wider than the limit: the cells stop there.
  const std::vector<std::uint32_t> gap{2000, 0xFFFFFFFF, 2000};
  EXPECT_EQ(fit.Run(std::span(gap).first(1), 1.0, 1, {1000, 1000}, out, 5000), 2u);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(fit.Run(gap, 1.0, 1, {1000, 1000}, out, 5000), 2u);
  EXPECT_EQ(out.size(), 5000u);
  // Transitions far closer than a cell are merged, never out of order.
  const std::vector<std::uint32_t> burst(1000, 7);
  fit.Run(burst, 1.0, burst.size(), {1000, 1000}, out, 5000);
  EXPECT_LE(out.size(), 8u);
}

}  // namespace
