#include "media/flux/flux_sector_source.h"

#include <gtest/gtest.h>

#include <cstring>

#include "media/flux/flux_test_disk.h"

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

}  // namespace
