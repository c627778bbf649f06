#include "media/flux/flux_formats.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "media/flux/flux_test_disk.h"
#include "testing/temp_dir.h"

namespace {

std::span<const std::uint8_t> Head(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(FluxFormatsTest, RecognisesEachFormatByItsContent) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir / "streams");
  WriteWholeFile(dir / "streams/track00.0.raw", std::string("\x0D\x04\x02\x00x", 5));
  std::filesystem::create_directory(dir / "photos");
  WriteWholeFile(dir / "photos/cat.jpg", std::string("\xFF\xD8"));
  struct Case {
    std::string path, head;
    bool scp, hfe, kryoflux;
  };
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
      const auto expected = keep && !hfe ? SectorStatus::kGood : SectorStatus::kCrcError;
      EXPECT_EQ(source->ReadSector(1, 0, 4, 0, out.data()), expected);
      EXPECT_EQ(source->ReadSector(1, 1, 4, 0, out.data()), SectorStatus::kGood);
      EXPECT_TRUE(std::equal(out.begin(), out.end(), disk_.begin() + (3 * 18 + 4) * 512));
    }
  }
}

TEST_F(FluxFilesTest, ErrorsNameTheFile) {
  const std::string missing = dir_ / "gone.scp";
  std::string error;
  EXPECT_FALSE(OpenScp(missing, MediaOptions{}, &error, nullptr));
  EXPECT_EQ(error.rfind("cannot open '" + missing + "'", 0), 0u) << error;
  EXPECT_FALSE(OpenHfe(dir_.path(), MediaOptions{}, &error, nullptr));
  EXPECT_EQ(error, "'" + dir_.path() + "' is not a regular file");
  // Flux of no MFM disk at all: noise.
  ScpWriter noise(1);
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
  auto withSize = [](FluxDiskLayout l, std::uint8_t sizeCode, std::uint16_t sectors) {
    l.track.sizeCode = sizeCode;
    l.track.sectors = sectors;
    return l;
  };
  const std::vector<Case> cases = {
      {"720 KB at 250 kbit/s", *LayoutForImageSize(737280), {2, 2, 9, 512}},
      {"1.2 MB at 500 kbit/s, 360 rpm", *LayoutForImageSize(1228800), {2, 2, 15, 512}},
      {"360 KB in a 360 rpm drive: 300 kbit/s", LayoutFor(40, 2, 9, 300, 360), {2, 2, 9, 512}},
      {"1,024-byte sectors", withSize(*LayoutForImageSize(1474560), 3, 8), {2, 2, 8, 1024}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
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
    const std::uint16_t last = static_cast<std::uint16_t>(k.geometry.SectorsPerTrack - 1);
    ASSERT_EQ(source->ReadSector(1, 1, last, 0, out.data()), SectorStatus::kGood);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), disk.end() - static_cast<std::ptrdiff_t>(out.size())));
  }
}

TEST(FluxGeometryTest, UnformattedCylindersAtTheEndAreLeftOut) {
  // A drive read 84 cylinders of an 80-cylinder disk; here 2 of 4.
  ScpWriter scp(1);
  FluxRenderOptions options;
  options.revolutions = 1;
  RenderDisk(TextDisk(), *LayoutForImageSize(1474560), 0, 1, {}, options,
             [&](std::uint16_t c, std::uint16_t h, const RenderedTrack& t) { scp.AddTrack(c, h, t); });
  FixedRandom random(9);
  for (std::uint16_t c = 2; c < 4; ++c) {
    for (std::uint16_t h = 0; h < 2; ++h) {
      RenderedTrack noise;
      noise.flux.emplace_back();
      for (int i = 0; i < 40000; ++i) noise.flux[0].push_back(1500 + random.Uniform() * 4000);
      scp.AddTrack(c, h, noise);
    }
  }
  std::string error;
  auto image = ScpImage::Open(std::make_unique<MemoryByteSource>(scp.Bytes()), "disk.scp", &error, nullptr);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->Cylinders(), 4);
  auto source = FluxSectorSource::Open(std::move(image), "disk.scp", false, &error);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(source->Geometry(), (DiskGeometry{2, 2, 18, 512}));
}

}  // namespace
