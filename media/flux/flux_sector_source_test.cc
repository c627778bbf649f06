#include "media/flux/flux_sector_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "testing/flux_test_disk.h"

namespace {

constexpr std::uint16_t kCylinders = 3;
constexpr std::size_t kSector = 512;

struct Reading {
  SectorStatus status;
  std::vector<std::uint8_t> data;
};

Reading Read(SectorSource& source, std::uint16_t c, std::uint16_t h, std::uint16_t s, int attempt) {
  Reading r{SectorStatus::kNoData, std::vector<std::uint8_t>(source.Geometry().BytesPerSector)};
  r.status = source.ReadSector(c, h, s, attempt, r.data.data());
  return r;
}

std::vector<std::uint8_t> SectorOf(const std::vector<std::uint8_t>& disk, std::uint16_t c, std::uint16_t h,
                                   std::uint16_t s) {
  const std::size_t at = ((std::size_t{c} * 2 + h) * 18 + s) * kSector;
  return {disk.begin() + static_cast<std::ptrdiff_t>(at), disk.begin() + static_cast<std::ptrdiff_t>(at + kSector)};
}

std::unique_ptr<FluxSectorSource> Open(std::unique_ptr<FluxImage> image, bool keepDamaged) {
  EXPECT_TRUE(image);
  if (!image) return nullptr;
  std::string error;
  auto source = FluxSectorSource::Open(std::move(image), "disk", keepDamaged, &error);
  EXPECT_TRUE(source) << error;
  return source;
}

std::unique_ptr<FluxSectorSource> Open(RenderedImage rendered, bool keepDamaged) {
  EXPECT_TRUE(rendered.image) << rendered.error;
  if (!rendered.image) return nullptr;
  std::string error;
  auto source = FluxSectorSource::Open(std::move(rendered.image), "disk", keepDamaged, &error);
  EXPECT_TRUE(source) << error;
  return source;
}

class CleanDiskTest : public ::testing::TestWithParam<FluxFormat> {};

TEST_P(CleanDiskTest, EverySectorReadsBackByteIdentical) {
  const std::vector<std::uint8_t> disk = TextDisk();
  FluxRenderOptions options;
  auto source = Open(RenderImage(disk, GetParam(), kCylinders, {}, options), false);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Geometry(), (DiskGeometry{2, kCylinders, 18, 512}));
  for (std::uint16_t c = 0; c < kCylinders; ++c) {
    for (std::uint16_t h = 0; h < 2; ++h) {
      for (std::uint16_t s = 0; s < 18; ++s) {
        const Reading r = Read(*source, c, h, s, 0);
        ASSERT_EQ(r.status, SectorStatus::kGood) << c << "/" << h << "/" << s;
        ASSERT_EQ(r.data, SectorOf(disk, c, h, s)) << c << "/" << h << "/" << s;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, CleanDiskTest,
                         ::testing::Values(FluxFormat::kScp, FluxFormat::kHfe1, FluxFormat::kHfe3,
                                           FluxFormat::kKryoFlux));

TEST(FluxSectorSourceTest, ACleanScanDecodesRevolutionZeroOfEachTrackOnly) {
  const std::vector<std::uint8_t> disk = TextDisk();
  auto source = Open(RenderImage(disk, FluxFormat::kScp, kCylinders, {}, FluxRenderOptions{}), false);
  ASSERT_TRUE(source);
  std::vector<std::uint8_t> out(kSector);
  for (std::uint16_t h = 0; h < 2; ++h) {
    for (std::uint16_t c = 0; c < kCylinders; ++c) {
      for (std::uint16_t s = 0; s < 18; ++s) ASSERT_EQ(source->ReadSector(c, h, s, 0, out.data()), SectorStatus::kGood);
    }
  }
  EXPECT_EQ(source->LaterRevolutionsDecoded(), 0u);
  // Tracks read to learn the layout may be decoded again once the scan
  // comes back to them, and no more.
  EXPECT_LE(source->RevolutionsDecoded(), 2 * 2u * kCylinders);
}

TEST(FluxSectorSourceTest, SectorsOutsideTheLayoutHaveNoData) {
  auto source = Open(RenderImage(TextDisk(), FluxFormat::kScp, 1, {}, FluxRenderOptions{}), true);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Geometry(), (DiskGeometry{2, 1, 18, 512}));
  std::vector<std::uint8_t> out(kSector);
  EXPECT_EQ(source->ReadSector(1, 0, 0, 0, out.data()), SectorStatus::kNoData);
  EXPECT_EQ(source->ReadSector(0, 2, 0, 0, out.data()), SectorStatus::kNoData);
  EXPECT_EQ(source->ReadSector(0, 0, 18, 0, out.data()), SectorStatus::kNoData);
}

TEST(FluxSectorSourceTest, ASectorWrittenAcrossTheIndexIsReadFromTheRevolutionsThatGoOn) {
  // A track written by a drive whose index lay elsewhere: the index falls
  // inside record 4's data field.
  const std::vector<std::uint8_t> disk = TextDisk();
  const TrackFormat format{18, 2, 84, 1, 12500};
  const auto cells = EncodeMfm(LayOutTrack(0, 0, std::span(disk).first(18 * kSector), format).bytes);
  const std::size_t split = (146 + 3 * 658 + 60 + 200) * 16;
  std::vector<std::uint8_t> turned(cells.begin() + static_cast<std::ptrdiff_t>(split), cells.end());
  turned.insert(turned.end(), cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(split));
  RenderedTrack track;
  for (int rev = 0; rev < 2; ++rev) {
    std::vector<double>& flux = track.flux.emplace_back();
    double last = 0;
    for (std::size_t i = 0; i < turned.size(); ++i) {
      if (turned[i] == 0) continue;
      flux.push_back((static_cast<double>(i) + 0.5) * 1000 - last);
      last = (static_cast<double>(i) + 0.5) * 1000;
    }
  }
  ScpWriter scp(2);
  scp.AddTrack(0, 0, track);
  auto source = Open(OpenScpBytes(scp.Bytes(true)), false);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Geometry(), (DiskGeometry{1, 1, 18, 512}));
  const Reading first = Read(*source, 0, 0, 3, 0);
  EXPECT_EQ(first.status, SectorStatus::kGood);  // revolution 0, then what followed it
  EXPECT_EQ(first.data, SectorOf(disk, 0, 0, 3));
  // The last revolution recorded: nothing follows it to finish the sector.
  EXPECT_EQ(Read(*source, 0, 0, 3, 1).status, SectorStatus::kNoData);
  EXPECT_EQ(Read(*source, 0, 0, 4, 1).status, SectorStatus::kGood);
}

// Track (0, 0) of `disk` as laid out on one side of a disk.
LaidOutTrack FirstTrack(const std::vector<std::uint8_t>& disk) {
  return LayOutTrack(0, 0, std::span(disk).first(18 * kSector), TrackFormat{});
}

// A one-track SCP image: `passes` of the track go under the head one after
// another, and revolution r runs from cell index[r] to cell index[r + 1].
std::unique_ptr<FluxImage> ScpOfPasses(const std::vector<LaidOutTrack>& passes, const std::vector<std::size_t>& index) {
  std::vector<std::uint8_t> cells;
  for (const LaidOutTrack& pass : passes) {
    const auto more = EncodeMfm(pass.bytes);
    cells.insert(cells.end(), more.begin(), more.end());
  }
  RenderedTrack track;
  for (std::size_t rev = 0; rev + 1 < index.size(); ++rev) {
    std::vector<double>& flux = track.flux.emplace_back();
    double last = 0;
    for (std::size_t i = index[rev]; i < index[rev + 1]; ++i) {
      if (cells[i] == 0) continue;
      const double at = (static_cast<double>(i - index[rev]) + 0.5) * 1000;
      flux.push_back(at - last);
      last = at;
    }
  }
  ScpWriter scp(static_cast<int>(index.size() - 1));
  scp.AddTrack(0, 0, track);
  return OpenScpBytes(scp.Bytes(true));
}

TEST(FluxSectorSourceTest, ASectorJustAfterTheIndexOnOneRevolutionIsFoundJustBeforeItOnTheNext) {
  // Four passes of one track, record 1 clean on the third only. The first
  // revolution is a little long: it holds the first pass's record 1 just
  // after its index and the second's just before its end, so the second
  // revolution holds the third pass's record 1 at its end.
  const std::vector<std::uint8_t> disk = TextDisk();
  const LaidOutTrack laid = FirstTrack(disk);
  LaidOutTrack damaged = laid;
  damaged.bytes[damaged.sectors[0].data + 100].value ^= 0x10;
  const std::size_t turn = laid.bytes.size() * kMfmCellsPerByte, shift = 40 * kMfmCellsPerByte;
  const std::size_t first = laid.sectors[0].idSync * kMfmCellsPerByte - shift;
  auto source = Open(ScpOfPasses({damaged, damaged, laid, damaged}, {first, first + turn + 2 * shift,
                                                                     first + 2 * turn + 2 * shift,
                                                                     first + 3 * turn + 2 * shift}),
                     false);
  ASSERT_TRUE(source);
  ASSERT_EQ(source->Geometry(), (DiskGeometry{1, 1, 18, 512}));
  EXPECT_EQ(Read(*source, 0, 0, 0, 0).status, SectorStatus::kCrcError);
  const Reading second = Read(*source, 0, 0, 0, 1);
  EXPECT_EQ(second.status, SectorStatus::kGood);
  EXPECT_EQ(second.data, SectorOf(disk, 0, 0, 0));
  EXPECT_EQ(source->LaterRevolutionsDecoded(), 0u);
}

TEST(FluxSectorSourceTest, ASectorWhoseIdTheFirstRevolutionMissedIsLookedForBetweenTheIdsAroundIt) {
  // Record 5's ID fails its CRC on the first revolution only; the ID of
  // record 18, the track's last, reads on the third revolution only.
  const std::vector<std::uint8_t> disk = TextDisk();
  const LaidOutTrack laid = FirstTrack(disk);
  LaidOutTrack first = laid, second = laid, third = laid;
  constexpr std::size_t kCylinderByte = 4;  // after the sync bytes and the mark
  first.bytes[first.sectors[4].idSync + kCylinderByte].value ^= 0x01;
  first.bytes[first.sectors[17].idSync + kCylinderByte].value ^= 0x01;
  second.bytes[second.sectors[17].idSync + kCylinderByte].value ^= 0x01;
  const std::size_t turn = laid.bytes.size() * kMfmCellsPerByte;
  auto source = Open(ScpOfPasses({first, second, third}, {0, turn, 2 * turn, 3 * turn}), false);
  ASSERT_TRUE(source);
  ASSERT_EQ(source->Geometry(), (DiskGeometry{1, 1, 18, 512}));
  struct Case {
    std::uint16_t sector;
    std::array<SectorStatus, kReadAttempts> attempts;
  };
  const std::vector<Case> cases = {
      {4, {SectorStatus::kNoData, SectorStatus::kGood, SectorStatus::kGood}},
      {17, {SectorStatus::kNoData, SectorStatus::kNoData, SectorStatus::kGood}},
  };
  for (const Case& c : cases) {
    for (int a = 0; a < kReadAttempts; ++a) {
      const Reading r = Read(*source, 0, 0, c.sector, a);
      EXPECT_EQ(r.status, c.attempts[static_cast<std::size_t>(a)]) << "sector " << c.sector << " attempt " << a;
      if (r.status == SectorStatus::kGood) {
        EXPECT_EQ(r.data, SectorOf(disk, 0, 0, c.sector));
      }
    }
  }
  EXPECT_EQ(source->LaterRevolutionsDecoded(), 0u);
}

// Damage stated sector by sector, with what each attempt answers.
SectorDamage FlippedOn(std::uint32_t revolutions, std::size_t byte = 100) {
  SectorDamage d;
  d.kind = DamageKind::kFlippedBits;
  d.revolutions = revolutions;
  for (int r = 0; r < 32; ++r) {
    if ((revolutions >> r & 1u) != 0) d.flips[r] = {{byte + static_cast<std::size_t>(r) * 37 % 400, 0x10}};
  }
  return d;
}

SectorDamage Everywhere(DamageKind kind) {
  SectorDamage d;
  d.kind = kind;
  if (kind == DamageKind::kBadEverywhere) d.bits = {{200, 0x41}, {201, 0x20}};
  return d;
}

using Statuses = std::vector<SectorStatus>;
constexpr SectorStatus kGood = SectorStatus::kGood, kCrc = SectorStatus::kCrcError, kNone = SectorStatus::kNoData;

struct AttemptCase {
  const char* what;
  SectorDamage damage;
  int revolutions;
  Statuses plain;  // attempts 0 to 3 by default
  Statuses kept;   // attempts 0 to 3 with keepDamaged
  bool keptIsOriginal;
};

TEST(FluxSectorSourceTest, EachAttemptReadsItsRevolution) {
  const std::vector<AttemptCase> cases = {
      {"misread on revolution 0 only", FlippedOn(0b001), 3, {kCrc, kGood, kGood, kCrc}, {kGood, kGood, kGood, kGood},
       true},
      {"misread on revolutions 0 and 2", FlippedOn(0b101), 3, {kCrc, kGood, kCrc, kCrc}, {kGood, kGood, kGood, kGood},
       true},
      {"misread on every revolution, each at other bits", FlippedOn(0b111), 3, {kCrc, kCrc, kCrc, kCrc},
       {kGood, kGood, kGood, kGood}, true},
      // Attempt k looks at revolutions k, k + 3, ...: each of them is looked at.
      {"clean only on revolution 3, attempt 0's second", FlippedOn(0b0111), 4, {kGood, kCrc, kCrc, kGood},
       {kGood, kGood, kGood, kGood}, true},
      {"clean only on revolution 5, attempt 2's second", FlippedOn(0b011111), 6, {kCrc, kCrc, kGood, kCrc},
       {kGood, kGood, kGood, kGood}, true},
      {"wrong on every revolution alike", Everywhere(DamageKind::kBadEverywhere), 3, {kCrc, kCrc, kCrc, kCrc},
       {kCrc, kCrc, kCrc, kCrc}, false},
      {"its ID gone", Everywhere(DamageKind::kMissing), 3, {kNone, kNone, kNone, kNone}, {kNone, kNone, kNone, kNone},
       false},
  };
  const std::vector<std::uint8_t> disk = TextDisk();
  const std::uint16_t c = 0, h = 1, s = 6;
  const std::vector<std::uint8_t> original = SectorOf(disk, c, h, s);
  for (const AttemptCase& k : cases) {
    SCOPED_TRACE(k.what);
    FluxRenderOptions options;
    options.revolutions = k.revolutions;
    const DamageMap damage{{{c, h, static_cast<std::uint8_t>(s + 1)}, k.damage}};
    const std::vector<std::uint8_t> scp = RenderScp(disk, 1, damage, options);
    for (bool keep : {false, true}) {
      auto source = Open(OpenScpBytes(scp), keep);
      ASSERT_TRUE(source);
      const Statuses& expected = keep ? k.kept : k.plain;
      for (int attempt = 0; attempt < 4; ++attempt) {
        const Reading r = Read(*source, c, h, s, attempt);
        EXPECT_EQ(r.status, expected[static_cast<std::size_t>(attempt)]) << "attempt " << attempt << " keep " << keep;
        if (r.status == kGood) {
          EXPECT_EQ(r.data, original) << "attempt " << attempt;
        }
        if (r.status == kCrc) {
          EXPECT_NE(r.data, original);
          // Damaged, yet almost all there.
          std::size_t same = 0;
          for (std::size_t i = 0; i < kSector; ++i) same += r.data[i] == original[i];
          EXPECT_GE(same, kSector - 4);
        }
      }
      // Its neighbours are untouched.
      EXPECT_EQ(Read(*source, c, h, s - 1, 0).data, SectorOf(disk, c, h, s - 1));
      EXPECT_EQ(Read(*source, c, h, s + 1, 0).data, SectorOf(disk, c, h, s + 1));
    }
  }
}

// Random damage over a worn disk in a drifting drive: whatever happens, a
// sector is good only with its original bytes, and one that any of its
// three attempts' revolutions carried cleanly is read.
class DamagedDiskTest : public ::testing::TestWithParam<FluxFormat> {};

TEST_P(DamagedDiskTest, GoodMeansOriginalAndEveryCleanRevolutionIsFound) {
  const std::vector<std::uint8_t> disk = TextDisk();
  const auto layout = *LayoutForImageSize(disk.size());
  FluxRenderOptions options;
  options.jitterNs = 80;
  options.drift = 0.03;
  options.seed = 5;
  FixedRandom random(5);
  constexpr std::uint16_t kDamagedCylinders = 2;
  const DamageMap damage = PlanDamage(SectorsOf(layout, 0, kDamagedCylinders - 1), DamageCounts{10, 8, 6, 4},
                                      options.revolutions, kSector, random);
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keeping damaged sectors" : "by default");
    auto source = Open(RenderImage(disk, GetParam(), kDamagedCylinders, damage, options), keep);
    ASSERT_TRUE(source);
    for (std::uint16_t c = 0; c < kDamagedCylinders; ++c) {
      for (std::uint16_t h = 0; h < 2; ++h) {
        for (std::uint16_t s = 0; s < 18; ++s) {
          const auto it = damage.find({c, h, static_cast<std::uint8_t>(s + 1)});
          const bool touched = it != damage.end();
          // HFE keeps revolution 0's cells only (and random cells for weak bits).
          const bool cleanRevolution =
              !touched || (it->second.kind == DamageKind::kFlippedBits && it->second.revolutions != 0b111 &&
                           (GetParam() != FluxFormat::kHfe1 && GetParam() != FluxFormat::kHfe3
                                ? true
                                : (it->second.revolutions & 1u) == 0));
          bool read = false;
          for (int attempt = 0; attempt < 3; ++attempt) {
            const Reading r = Read(*source, c, h, s, attempt);
            if (r.status == SectorStatus::kGood) {
              ASSERT_EQ(r.data, SectorOf(disk, c, h, s)) << c << "/" << h << "/" << s << " attempt " << attempt;
              read = true;
            }
            if (touched && it->second.kind == DamageKind::kMissing) {
              EXPECT_EQ(r.status, SectorStatus::kNoData);
            }
          }
          if (cleanRevolution) {
            EXPECT_TRUE(read) << c << "/" << h << "/" << s;
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, DamagedDiskTest,
                         ::testing::Values(FluxFormat::kScp, FluxFormat::kHfe3, FluxFormat::kKryoFlux));

// Reads every sector of cylinders [0, cylinders) as a scan does: attempts
// until one is good, at most kReadAttempts.
int ReadLikeAScan(SectorSource& source, std::uint16_t cylinders) {
  int good = 0;
  std::vector<std::uint8_t> out(source.Geometry().BytesPerSector);
  for (std::uint16_t h = 0; h < source.Geometry().Heads; ++h) {
    for (std::uint16_t c = 0; c < cylinders; ++c) {
      for (std::uint16_t s = 0; s < source.Geometry().SectorsPerTrack; ++s) {
        for (int a = 0; a < kReadAttempts; ++a) {
          if (source.ReadSector(c, h, s, a, out.data()) == SectorStatus::kGood) {
            ++good;
            break;
          }
        }
      }
    }
  }
  return good;
}

TEST(FluxSectorSourceTest, LaterRevolutionsAreDecodedOnlyForSectorsNotYetRead) {
  const std::vector<std::uint8_t> disk = TextDisk();
  FluxRenderOptions options;
  options.revolutions = 12;
  {
    SCOPED_TRACE("a clean disk: one revolution a track");
    auto source = Open(OpenScpBytes(RenderScp(disk, 2, {}, options)), false);
    ASSERT_TRUE(source);
    EXPECT_EQ(ReadLikeAScan(*source, 2), 2 * 2 * 18);
    EXPECT_EQ(source->LaterRevolutionsDecoded(), 0u);
  }
  {
    // Record 5 of track (0, 0) is clean on revolutions 10 and 11 only.
    // Attempt 0 looks at revolutions 0, 3, 6, 9; attempt 1 at 1, 4, 7, 10,
    // where it is read: 7 later revolutions, not 11, and of each only the
    // stretch where record 5 lies.
    SCOPED_TRACE("one sector clean on late revolutions only");
    const DamageMap damage{{{0, 0, 5}, FlippedOn(0x3FF)}};
    auto source = Open(OpenScpBytes(RenderScp(disk, 2, damage, options)), false);
    ASSERT_TRUE(source);
    EXPECT_EQ(ReadLikeAScan(*source, 2), 2 * 2 * 18);
    EXPECT_EQ(source->LaterRevolutionsDecoded(), 0u);
    EXPECT_EQ(source->StretchesDecoded(), 7u);
  }
  {
    // The first and the last sector of a track, clean on its last
    // revolution only, in a drive whose speed differs from turn to turn.
    SCOPED_TRACE("sectors at either end of the turn");
    options.drift = 0.06;
    options.revolutions = 3;
    const DamageMap damage{{{1, 1, 1}, FlippedOn(0b011)}, {{1, 1, 18}, FlippedOn(0b011)}};
    for (bool keep : {false, true}) {
      auto source = Open(OpenScpBytes(RenderScp(disk, 2, damage, options)), keep);
      ASSERT_TRUE(source);
      for (std::uint16_t s : {std::uint16_t{0}, std::uint16_t{17}}) {
        EXPECT_EQ(Read(*source, 1, 1, s, 0).status, keep ? SectorStatus::kGood : SectorStatus::kCrcError);
        const Reading third = Read(*source, 1, 1, s, 2);
        EXPECT_EQ(third.status, SectorStatus::kGood);
        EXPECT_EQ(third.data, SectorOf(disk, 1, 1, s));
      }
      EXPECT_EQ(source->LaterRevolutionsDecoded(), 0u);
    }
  }
}

TEST(FluxSectorSourceTest, SectorsLookedForAllOverATurnHaveItDecodedWholeOnce) {
  // Only records 1 and 2 have IDs: the other 16 may lie anywhere in the
  // rest of the turn. Looking for each in it on every later revolution
  // would cost many turns; each later revolution is decoded once instead.
  const std::vector<std::uint8_t> disk = TextDisk();
  LaidOutTrack pass = FirstTrack(disk);
  for (std::size_t r = 2; r < pass.sectors.size(); ++r) {
    for (std::size_t k = 0; k < 3; ++k) pass.bytes[pass.sectors[r].idSync + k].sync = false;
  }
  const std::size_t turn = pass.bytes.size() * kMfmCellsPerByte;
  auto source = Open(ScpOfPasses({pass, pass, pass}, {0, turn, 2 * turn, 3 * turn}), false);
  ASSERT_TRUE(source);
  ASSERT_EQ(source->Geometry(), (DiskGeometry{1, 1, 18, 512}));
  EXPECT_EQ(ReadLikeAScan(*source, 1), 2);
  EXPECT_EQ(source->LaterRevolutionsDecoded(), 2u);
  EXPECT_EQ(source->StretchesDecoded(), 2u);  // the first record looked for on each
}

TEST(FluxSectorSourceTest, AnUnformattedTrackCostsAFewRevolutionsNotAll) {
  const std::vector<std::uint8_t> disk = TextDisk();
  FluxRenderOptions options;
  options.revolutions = 30;
  ScpWriter scp(options.revolutions);
  RenderDisk(disk, *LayoutForImageSize(disk.size()), 0, 1, {}, options,
             [&](std::uint16_t c, std::uint16_t h, const RenderedTrack& t) {
               if (c == 1 && h == 0) {
                 RenderedTrack blank;  // what a drive reads from a track never formatted
                 FixedRandom random(3);
                 for (int rev = 0; rev < options.revolutions; ++rev) {
                   std::vector<double>& flux = blank.flux.emplace_back();
                   for (int i = 0; i < 40000; ++i) flux.push_back(1500 + random.Uniform() * 4000);
                 }
                 scp.AddTrack(c, h, blank);
               } else {
                 scp.AddTrack(c, h, t);
               }
             });
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keeping damaged sectors" : "by default");
    auto source = Open(OpenScpBytes(scp.Bytes()), keep);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Geometry(), (DiskGeometry{2, 2, 18, 512}));
    const std::size_t before = source->RevolutionsDecoded();
    std::vector<std::uint8_t> out(kSector);
    for (int a = 0; a < kReadAttempts; ++a) EXPECT_EQ(source->ReadSector(1, 0, 0, a, out.data()), SectorStatus::kNoData);
    EXPECT_LE(source->RevolutionsDecoded() - before, 3u);
  }
}

TEST(FluxSectorSourceTest, DecodingTracksAheadInThreadsReadsTheSame) {
  const std::vector<std::uint8_t> disk = TextDisk();
  const auto layout = *LayoutForImageSize(disk.size());
  // More tracks than are sampled to learn the layout or kept decoded.
  constexpr std::uint16_t kDamagedCylinders = 8;
  FluxRenderOptions options;
  options.jitterNs = 100;  // the loop fails now and then: the fitted clock is used too
  options.seed = 12;
  FixedRandom random(12);
  const DamageMap damage = PlanDamage(SectorsOf(layout, 0, kDamagedCylinders - 1), DamageCounts{8, 4, 4, 2},
                                      options.revolutions, kSector, random);
  for (FluxFormat format : {FluxFormat::kScp, FluxFormat::kKryoFlux}) {
    for (bool keep : {false, true}) {
      std::vector<Reading> readings[2];
      for (int threads : {0, 3}) {
        std::string error;
        auto source = FluxSectorSource::Open(RenderImage(disk, format, kDamagedCylinders, damage, options).image,
                                             "disk", keep, &error, threads);
        ASSERT_TRUE(source) << error;
        auto& out = readings[threads == 0 ? 0 : 1];
        // As a scan reads, then backwards.
        for (int pass = 0; pass < 2; ++pass) {
          for (int k = 0; k < 2 * kDamagedCylinders; ++k) {
            const int t = pass == 1 ? 2 * kDamagedCylinders - 1 - k : k;
            const auto c = static_cast<std::uint16_t>(t % kDamagedCylinders);
            const auto h = static_cast<std::uint16_t>(t / kDamagedCylinders);
            for (std::uint16_t s = 0; s < 18; ++s) {
              for (int a = 0; a < kReadAttempts; ++a) out.push_back(Read(*source, c, h, s, a));
            }
          }
        }
      }
      ASSERT_EQ(readings[0].size(), readings[1].size());
      for (std::size_t i = 0; i < readings[0].size(); ++i) {
        ASSERT_EQ(readings[0][i].status, readings[1][i].status) << i;
        if (readings[0][i].status != SectorStatus::kNoData) {
          ASSERT_EQ(readings[0][i].data, readings[1][i].data) << i;
        }
      }
    }
  }
}

}  // namespace
