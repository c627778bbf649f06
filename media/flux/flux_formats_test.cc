/*
 * Checks format recognition and flux decoding against disks whose contents are known. Most tests
 * render a text disk into flux tracks, pack these with a writer, open the result and compare the
 * sectors read with the bytes that went in. Damage, noise and hand-made tracks are mixed in to
 * show how the geometry is worked out and which status a sector gets. Damage maps number records
 * from 1, as the disk does, while ReadSector counts sectors from 0, so record 5 is read as sector
 * 4.
 */
#include "media/flux/flux_formats.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/flux_test_disk.h"
#include "testing/temp_dir.h"

namespace {

// The span borrows the string's buffer, so the string has to outlive it; the callers pass heads
// held in the case table.
std::span<const std::uint8_t> Head(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(FluxFormatsTest, RecognisesEachFormatByItsContent) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir / "streams");
  // The length is given because the bytes include a zero, at which a string built from the bare
  // literal would end.
  WriteWholeFile(dir / "streams/track00.0.raw", std::string("\x0D\x04\x02\x00x", 5));
  std::filesystem::create_directory(dir / "photos");
  WriteWholeFile(dir / "photos/cat.jpg", std::string("\xFF\xD8"));
  struct Case {
    std::string path, head;
    bool scp, hfe, kryoflux;
  };
  // Each row breaks or meets one condition: a head shorter than its signature, a folder with and
  // without a stream name in it, a stream name on other content, and stream content under another
  // name. The folders must exist on disk, since the KryoFlux probe lists them.
  const std::vector<Case> cases = {
      {dir / "a.img", std::string("SCP\x24\x80\x03", 6), true, false, false},
      {dir / "a.img", "HXCPICFE\x00\x50", false, true, false},
      {dir / "a.img", "HXCHFEV3\x00\x50", false, true, false},
      {dir / "a.img", std::string(512, '\0'), false, false, false},
      {dir / "a.img", "SC", false, false, false},
      {dir / "streams", "", false, false, true},
      {dir / "photos", "", false, false, false},
      {dir / "streams/track00.0.raw", std::string("\x0D\x04\x02\x00x", 5), false, false, true},
      {dir / "track00.0.raw", std::string("\xEB\x3C\x90", 3), false, false, false},  // a raw image so named
      {dir / "disk.raw", std::string("\x0D\x04", 2), false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path + " " + k.head.substr(0, 8));
    EXPECT_EQ(RecogniseScp(k.path, Head(k.head)), k.scp);
    EXPECT_EQ(RecogniseHfe(k.path, Head(k.head)), k.hfe);
    EXPECT_EQ(RecogniseKryoFlux(k.path, Head(k.head)), k.kryoflux);
  }
  EXPECT_STREQ(kScpFormat.name, "scp");
  EXPECT_STREQ(kHfeFormat.name, "hfe");
  EXPECT_STREQ(kKryoFluxFormat.name, "kryoflux");
}

class FluxFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    FluxRenderOptions options;
    FixedRandom random(2);
    const auto layout = *LayoutForImageSize(disk_.size());
    // Every sector of cylinder 1, head 0 misread on every revolution, each
    // at other bits: only the vote reads them.
    DamageMap damage;
    // Record r is hit at position r * 20 + rev, so record 5 is wrong at 100, 101 and 102 on the
    // three revolutions. No revolution has a good CRC, yet at each position two of the three still
    // agree on the right value.
    for (std::uint8_t r = 1; r <= 18; ++r) {
      SectorDamage d;
      d.kind = DamageKind::kFlippedBits;
      d.revolutions = 0b111;
      for (int rev = 0; rev < 3; ++rev) d.flips[rev] = {{static_cast<std::size_t>(r * 20 + rev), 0x08}};
      damage[{1, 0, r}] = d;
    }
    ScpWriter scp(options.revolutions);
    HfeWriter hfe(1, layout.cellNs);
    std::filesystem::create_directory(dir_ / "streams");
    // One rendering feeds all three writers, so the formats hold the same tracks and the same
    // damage, and can share their expectations.
    RenderDisk(disk_, layout, 0, 1, damage, options, [&](std::uint16_t c, std::uint16_t h, const RenderedTrack& t) {
      scp.AddTrack(c, h, t);
      hfe.AddTrack(c, h, t);
      WriteWholeFile(dir_ / "streams" + "/" + KryoFluxFileName(c, h), KryoFluxStreamBytes(t));
    });
    WriteWholeFile(dir_ / "disk.scp", scp.Bytes());
    WriteWholeFile(dir_ / "disk.hfe", hfe.Bytes());
  }

  const std::vector<std::uint8_t> disk_ = TextDisk();
  ScopedTempDir dir_;
};

TEST_F(FluxFilesTest, OpensEachFormatFromItsPathWithTheOptionsGiven) {
  // The last row names a single stream, cylinder 0 head 1, but is held to the same geometry and
  // sectors as the folder: opening one file has to bring in the rest of its set.
  const std::vector<std::pair<const ImageFormat*, std::string>> files = {
      {&kScpFormat, dir_ / "disk.scp"},
      {&kHfeFormat, dir_ / "disk.hfe"},
      {&kKryoFluxFormat, dir_ / "streams"},
      {&kKryoFluxFormat, dir_ / "streams/track00.1.raw"},
  };
  for (const auto& [format, path] : files) {
    SCOPED_TRACE(path);
    for (bool keep : {false, true}) {
      std::string error, warning;
      MediaOptions options;
      options.keepDamaged = keep;
      auto source = format->open(path, options, &error, &warning);
      ASSERT_TRUE(source) << error;
      EXPECT_EQ(warning, "");
      EXPECT_EQ(source->Geometry(), (DiskGeometry{2, 2, 18, 512}));
      std::vector<std::uint8_t> out(512);
      const bool hfe = format == &kHfeFormat;  // one revolution: nothing to vote across
      // Voting takes both the keep option and several revolutions. Without either, the damaged
      // sector reports a CRC error.
      const auto expected = keep && !hfe ? SectorStatus::kGood : SectorStatus::kCrcError;
      EXPECT_EQ(source->ReadSector(1, 0, 4, 0, out.data()), expected);
      EXPECT_EQ(source->ReadSector(1, 1, 4, 0, out.data()), SectorStatus::kGood);
      // Cylinder 1, head 1 is the fourth track, so its sector 4 is sector 3 * 18 + 4 = 58 of the
      // disk, at byte 29696.
      EXPECT_TRUE(std::equal(out.begin(), out.end(), disk_.begin() + (3 * 18 + 4) * 512));
    }
  }
}

TEST_F(FluxFilesTest, ErrorsNameTheFile) {
  const std::string missing = dir_ / "gone.scp";
  std::string error;
  EXPECT_FALSE(OpenScp(missing, MediaOptions{}, &error, nullptr));
  // Finding the text at position 0 makes this a prefix check, which leaves the rest of the message
  // open.
  EXPECT_EQ(error.rfind("cannot open '" + missing + "'", 0), 0u) << error;
  // The temporary folder itself stands in for a path that exists but is no file.
  EXPECT_FALSE(OpenHfe(dir_.path(), MediaOptions{}, &error, nullptr));
  EXPECT_EQ(error, "'" + dir_.path() + "' is not a regular file");
  // Flux of no MFM disk at all: noise.
  ScpWriter noise(1);
  // The container written from this track is well formed, so the refusal has to come from what the
  // flux holds.
  RenderedTrack track;
  FixedRandom random(4);
  track.flux.emplace_back();
  for (int i = 0; i < 50000; ++i) track.flux[0].push_back(1000 + random.Uniform() * 7000);
  noise.AddTrack(0, 0, track);
  WriteWholeFile(dir_ / "noise.scp", noise.Bytes());
  EXPECT_FALSE(OpenScp(dir_ / "noise.scp", MediaOptions{}, &error, nullptr));
  EXPECT_EQ(error, "'" + (dir_ / "noise.scp") +
                       "' holds no IBM PC MFM sector that can be read (is it an FM, GCR or Amiga disk?)");
}

TEST(FluxGeometryTest, TheLayoutComesFromTheSectorIds) {
  struct Case {
    const char* what;
    FluxDiskLayout layout;
    DiskGeometry geometry;
  };
  // The layout is taken by value, so the changes stay in this copy. Size code 3 means 128 << 3 =
  // 1024 bytes a sector.
  auto withSize = [](FluxDiskLayout l, std::uint8_t sizeCode, std::uint16_t sectors) {
    l.track.sizeCode = sizeCode;
    l.track.sectors = sectors;
    return l;
  };
  // The expected geometries have 2 cylinders, the number rendered, whatever the size of the disk
  // the layout belongs to. Sector count and size have to come from the flux.
  const std::vector<Case> cases = {
      {"720 KB at 250 kbit/s", *LayoutForImageSize(737280), {2, 2, 9, 512}},
      {"1.2 MB at 500 kbit/s, 360 rpm", *LayoutForImageSize(1228800), {2, 2, 15, 512}},
      {"360 KB in a 360 rpm drive: 300 kbit/s", LayoutFor(40, 2, 9, 300, 360), {2, 2, 9, 512}},
      {"1,024-byte sectors", withSize(*LayoutForImageSize(1474560), 3, 8), {2, 2, 8, 1024}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Two cylinders of two heads. For the 720 KB layout a track is 9 * 512 = 4608 bytes, which
    // makes a disk of 18432.
    const std::size_t bytes = std::size_t{2} * 2 * k.layout.TrackDataBytes();
    const std::vector<std::uint8_t> disk = TextDisk(bytes);
    FluxRenderOptions options;
    options.revolutions = 1;
    RenderedImage rendered = RenderImage(disk, FluxFormat::kScp, 2, {}, options, k.layout);
    ASSERT_TRUE(rendered.image) << rendered.error;
    std::string error;
    auto source = FluxSectorSource::Open(std::move(rendered.image), "disk", false, &error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->Geometry(), k.geometry);
    std::vector<std::uint8_t> out(k.geometry.BytesPerSector);
    // The last sector of the last track has to equal the tail of the disk, so a wrong sector count
    // or size cannot pass unnoticed.
    const std::uint16_t last = static_cast<std::uint16_t>(k.geometry.SectorsPerTrack - 1);
    ASSERT_EQ(source->ReadSector(1, 1, last, 0, out.data()), SectorStatus::kGood);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), disk.end() - static_cast<std::ptrdiff_t>(out.size())));
  }
}

// Flux with no MFM in it: what a drive reads from an unformatted track.
RenderedTrack NoiseTrack(std::uint64_t seed) {
  FixedRandom random(seed);
  RenderedTrack noise;
  // Flux is a list of intervals for each revolution; noise gets a single revolution.
  noise.flux.emplace_back();
  for (int i = 0; i < 40000; ++i) noise.flux[0].push_back(1500 + random.Uniform() * 4000);
  return noise;
}

// The flux of `cells` (one a cell of 1 us), the same on each of `revolutions`.
RenderedTrack FluxOfCells(const std::vector<std::uint8_t>& cells, int revolutions) {
  RenderedTrack track;
  for (int rev = 0; rev < revolutions; ++rev) {
    std::vector<double>& flux = track.flux.emplace_back();
    // Restarts with each revolution, as the cell positions do, so that the first interval is
    // measured from the start of the revolution.
    double last = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (cells[i] == 0) continue;
      // A transition sits in the middle of its cell, and what is stored is the time since the one
      // before. Ones in cells 0 and 2 lie at 500 and 2500 ns, giving intervals of 500 and 2000.
      // Cells after the last one add nothing.
      flux.push_back((static_cast<double>(i) + 0.5) * 1000 - last);
      last = (static_cast<double>(i) + 0.5) * 1000;
    }
  }
  return track;
}

// Takes the writer's bytes straight from memory and goes through the same two stages as the
// OpenScp that takes a path, with damaged sectors not kept. It returns null if either stage fails.
std::unique_ptr<FluxSectorSource> OpenScp(const ScpWriter& scp, std::string* error) {
  auto image = ScpImage::Open(std::make_unique<MemoryByteSource>(scp.Bytes()), "disk.scp", error, nullptr);
  if (!image) return nullptr;
  return FluxSectorSource::Open(std::move(image), "disk.scp", false, error);
}

std::vector<std::uint8_t> SectorOf(const std::vector<std::uint8_t>& disk, std::uint16_t c, std::uint16_t h,
                                   std::uint16_t s) {
  // Holds for disks of 2 heads and 18 sectors of 512 bytes, with s counted from 0. Cylinder 1,
  // head 1, sector 0 is at 54 * 512 = 27648.
  const auto at = static_cast<std::ptrdiff_t>(((std::size_t{c} * 2 + h) * 18 + s) * 512);
  return {disk.begin() + at, disk.begin() + at + 512};
}

TEST(FluxGeometryTest, APartialDumpIsReadWhereItHoldsTracks) {
  struct Case {
    const char* what;
    FluxFormat format;
    std::uint16_t first, last;
    int onlyHead;  // -1: both
  };
  const std::vector<Case> cases = {
      {"SCP of cylinders 40-41", FluxFormat::kScp, 40, 41, -1},
      {"KryoFlux streams of cylinders 40-41", FluxFormat::kKryoFlux, 40, 41, -1},
      {"one track, cylinder 57 head 1", FluxFormat::kScp, 57, 57, 1},
  };
  const std::vector<std::uint8_t> disk = TextDisk();
  const auto layout = *LayoutForImageSize(disk.size());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FluxRenderOptions options;
    ScpWriter scp(options.revolutions);
    // Shared so that the reader callback below can hold its own reference to the bytes for as long
    // as the image keeps the callback.
    auto streams = std::make_shared<std::map<std::string, std::vector<std::uint8_t>>>();
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::string> names;
    RenderDisk(disk, layout, k.first, k.last, {}, options,
               [&](std::uint16_t c, std::uint16_t h, const RenderedTrack& t) {
                 // Tracks of the other head are dropped before they reach either container, so the
                 // dump does not mention them at all.
                 if (k.onlyHead >= 0 && h != k.onlyHead) return;
                 scp.AddTrack(c, h, t);
                 (*streams)[KryoFluxFileName(c, h)] = KryoFluxStreamBytes(t);
                 names[{c, h}] = KryoFluxFileName(c, h);
               });
    std::string error;
    // The casts give both branches the base pointer type, so one variable can hold either format.
    std::unique_ptr<FluxImage> image =
        k.format == FluxFormat::kScp
            ? std::unique_ptr<FluxImage>(
                  ScpImage::Open(std::make_unique<MemoryByteSource>(scp.Bytes()), "disk", &error, nullptr))
            : std::unique_ptr<FluxImage>(KryoFluxImage::OpenFiles(
                  names,
                  [streams](const std::string& path, std::vector<std::uint8_t>& bytes, std::string*) {
                    bytes = streams->at(path);
                    return true;
                  },
                  &error, nullptr));
    ASSERT_TRUE(image) << error;
    auto source = FluxSectorSource::Open(std::move(image), "disk", false, &error);
    ASSERT_TRUE(source) << error;
    // Cylinders are counted from 0 to the last one held: a dump of 40-41 gives 42. Both heads
    // count even where just head 1 was dumped.
    EXPECT_EQ(source->Geometry(), (DiskGeometry{2, static_cast<std::uint16_t>(k.last + 1), 18, 512}));
    std::vector<std::uint8_t> out(512);
    for (std::uint16_t h = 0; h < 2; ++h) {
      const bool held = k.onlyHead < 0 || h == k.onlyHead;
      for (std::uint16_t s : {std::uint16_t{0}, std::uint16_t{17}}) {
        // A track that was never dumped must answer kNoData, not a CRC error, and must not make
        // the open fail.
        ASSERT_EQ(source->ReadSector(k.last, h, s, 0, out.data()), held ? SectorStatus::kGood : SectorStatus::kNoData);
        if (held) {
          EXPECT_EQ(out, SectorOf(disk, k.last, h, s));
        }
      }
      EXPECT_EQ(source->ReadSector(0, h, 0, 0, out.data()), SectorStatus::kNoData);  // a track not in the dump
    }
  }
}

TEST(FluxGeometryTest, WhenDamageHidesTheLayoutTheStandardTrackFillsItIn) {
  // Removes records from..to, both included, on both heads of cylinder 0. That is the one cylinder
  // rendered, so no intact track is left to show the layout.
  auto missing = [](std::uint16_t from, std::uint16_t to) {
    DamageMap damage;
    SectorDamage gone;
    gone.kind = DamageKind::kMissing;
    for (std::uint16_t h = 0; h < 2; ++h) {
      for (int r = from; r <= to; ++r) damage[{0, h, static_cast<std::uint8_t>(r)}] = gone;
    }
    return damage;
  };
  struct Case {
    const char* what;
    FluxDiskLayout layout;
    DamageMap damage;
    std::uint16_t sectors;
  };
  // With records 10-18 gone, the nine left look like a 9-sector track, so the highest record seen
  // cannot settle the count. At this data rate the answer has to be 18.
  const std::vector<Case> cases = {
      {"records 10-18 gone", *LayoutForImageSize(1474560), missing(10, 18), 18},
      {"all but record 1 gone", *LayoutForImageSize(1474560), missing(2, 18), 18},
      {"records 2-9 gone at 250 kbit/s", *LayoutForImageSize(737280), missing(2, 9), 9},
      // A whole track shows its layout: 8 sectors are 8, not the standard 9.
      {"a clean 8-sector disk", LayoutFor(40, 2, 8, 250, 300), {}, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<std::uint8_t> disk = TextDisk(2 * k.layout.TrackDataBytes());
    ScpWriter scp(3);
    RenderDisk(disk, k.layout, 0, 0, k.damage, FluxRenderOptions{},
               [&](std::uint16_t c, std::uint16_t h, const RenderedTrack& t) { scp.AddTrack(c, h, t); });
    std::string error;
    auto source = OpenScp(scp, &error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->Geometry(), (DiskGeometry{2, 1, k.sectors, 512}));
    std::vector<std::uint8_t> out(512);
    // Record 1 survives in each case, so sector 0 of head 1 can be read. Its data starts one track
    // into the disk: at 9216 for 18 sectors, at 4096 for 8.
    EXPECT_EQ(source->ReadSector(0, 1, 0, 0, out.data()), SectorStatus::kGood);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), disk.begin() + static_cast<std::ptrdiff_t>(k.layout.TrackDataBytes())));
  }
}

TEST(FluxGeometryTest, NotAPcDiskOnlyWhenNoTrackHoldsASector) {
  const std::vector<std::uint8_t> disk = TextDisk();
  for (bool lastIsMfm : {true, false}) {
    SCOPED_TRACE(lastIsMfm ? "the last track is MFM" : "noise only");
    ScpWriter scp(1);
    // Sixty tracks of noise, each from its own seed, come before the one formatted cylinder.
    // Giving up after a run of unreadable tracks would fail the first case.
    for (std::uint16_t c = 0; c < 30; ++c) {
      for (std::uint16_t h = 0; h < 2; ++h) scp.AddTrack(c, h, NoiseTrack(c * 2u + h));
    }
    FluxRenderOptions options;
    options.revolutions = 1;
    if (lastIsMfm) {
      RenderDisk(disk, *LayoutForImageSize(disk.size()), 30, 30, {}, options,
                 [&](std::uint16_t c, std::uint16_t h, const RenderedTrack& t) { scp.AddTrack(c, h, t); });
    }
    std::string error;
    auto source = OpenScp(scp, &error);
    if (lastIsMfm) {
      ASSERT_TRUE(source) << error;
      // Cylinders 0-29 hold nothing readable but still count, because a formatted one follows
      // them; the cylinder keeps its number, 30.
      EXPECT_EQ(source->Geometry(), (DiskGeometry{2, 31, 18, 512}));
    } else {
      EXPECT_FALSE(source);
      EXPECT_EQ(error, "'disk.scp' holds no IBM PC MFM sector that can be read (is it an FM, GCR or Amiga disk?)");
    }
  }
}

TEST(FluxGeometryTest, ATrackNumberedOnItsOwnIsReadByItsOwnRecords) {
  const std::vector<std::uint8_t> disk = TextDisk();
  const auto layout = *LayoutForImageSize(disk.size());
  ScpWriter scp(1);
  FluxRenderOptions options;
  options.revolutions = 1;
  // Track (1, 1) is held back here, as the version with its own numbering is added by hand below.
  RenderDisk(disk, layout, 0, 1, {}, options, [&](std::uint16_t c, std::uint16_t h, const RenderedTrack& t) {
    if (c != 1 || h != 1) scp.AddTrack(c, h, t);
  });
  // Track (1, 1) numbers its sectors from 65.
  LaidOutTrack odd = LayOutTrack(1, 1, std::span(disk).subspan(3 * 18 * 512, 18 * 512), layout.track);
  // From idSync come three sync bytes, the address mark, cylinder and head, which puts the record
  // number at offset 6. Records 1-18 become 65-82.
  for (const SectorPlace& p : odd.sectors) odd.bytes[p.idSync + 6].value = static_cast<std::uint8_t>(p.record + 64);
  // The ID field's CRC covers the record number, so it has to be computed again after the change
  // and before the bytes are encoded; otherwise the IDs would read as damaged.
  WriteCrcs(odd);
  scp.AddTrack(1, 1, FluxOfCells(EncodeMfm(odd.bytes), 1));
  std::string error;
  auto source = OpenScp(scp, &error);
  ASSERT_TRUE(source) << error;
  std::vector<std::uint8_t> out(512);
  // Sectors 0 and 17 are records 65 and 82 on this track but 1 and 18 on head 0. Reading both in
  // turn shows that one track's numbering does not leak into another's.
  for (std::uint16_t s : {std::uint16_t{0}, std::uint16_t{17}}) {
    ASSERT_EQ(source->ReadSector(1, 1, s, 0, out.data()), SectorStatus::kGood);
    EXPECT_EQ(out, SectorOf(disk, 1, 1, s));
    ASSERT_EQ(source->ReadSector(1, 0, s, 0, out.data()), SectorStatus::kGood);
    EXPECT_EQ(out, SectorOf(disk, 1, 0, s));
  }
}

TEST(FluxGeometryTest, UnformattedCylindersAtTheEndAreLeftOut) {
  // A drive read 84 cylinders of an 80-cylinder disk; here 2 of 4.
  ScpWriter scp(1);
  FluxRenderOptions options;
  options.revolutions = 1;
  RenderDisk(TextDisk(), *LayoutForImageSize(1474560), 0, 1, {}, options,
             [&](std::uint16_t c, std::uint16_t h, const RenderedTrack& t) { scp.AddTrack(c, h, t); });
  for (std::uint16_t c = 2; c < 4; ++c) {
    for (std::uint16_t h = 0; h < 2; ++h) scp.AddTrack(c, h, NoiseTrack(9 + c * 2u + h));
  }
  std::string error;
  auto image = ScpImage::Open(std::make_unique<MemoryByteSource>(scp.Bytes()), "disk.scp", &error, nullptr);
  ASSERT_TRUE(image) << error;
  // The container still reports all 4 cylinders, so it is FluxSectorSource that drops the noise at
  // the end. This has to be checked before the image is moved away.
  EXPECT_EQ(image->Cylinders(), 4);
  auto source = FluxSectorSource::Open(std::move(image), "disk.scp", false, &error);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(source->Geometry(), (DiskGeometry{2, 2, 18, 512}));
}

}  // namespace
