/*
 * Exercises the source through files in a temporary directory: reads inside and past the end, a
 * medium whose contents change while it is open, and the message for a path that does not exist.
 */
#include "media/block_device_source.h"

#include <gtest/gtest.h>

#include <array>

#include "testing/fake_sector_source.h"
#include "testing/stamped_image.h"

namespace {

// No block device is at hand in a test, but the source reads any file the
// same way, so a stamped file stands in for the medium.
TEST(BlockDeviceSourceTest, ReadsEachWholeSectorOfTheMedium) {
  ScopedTempDir dir;
  const std::string path = dir / "medium";
  // 20 whole sectors (0 to 19) and 300 bytes of a 21st, which is too short to be read as a sector.
  WriteWholeFile(path, StampedImage(20 * 512 + 300));
  std::string error;
  std::unique_ptr<BlockDeviceSource> source = BlockDeviceSource::Open(path, {}, &error, nullptr);
  ASSERT_NE(source, nullptr) << error;
  // The order jumps back and repeats sector 0, so a source that could only read forwards would
  // fail.
  for (std::uint32_t sector : {0u, 7u, 19u, 13u, 0u}) {
    std::array<std::uint8_t, 512> buffer{};
    ASSERT_EQ(ReadSectorNumber(*source, sector, buffer.data()), SectorStatus::kGood) << sector;
    EXPECT_TRUE(IsStampedSector(buffer.data(), sector)) << sector;
  }
  std::array<std::uint8_t, 512> buffer{};
  EXPECT_EQ(ReadSectorNumber(*source, 20, buffer.data()), SectorStatus::kNoData) << "the medium ends inside sector 20";
  EXPECT_EQ(ReadSectorNumber(*source, 21, buffer.data()), SectorStatus::kNoData);
  EXPECT_EQ(ReadSectorNumber(*source, 0xFFFFFFFF, buffer.data()), SectorStatus::kNoData);
}

TEST(BlockDeviceSourceTest, SeesTheMediumChangeBetweenReads) {
  ScopedTempDir dir;
  const std::string path = dir / "medium";
  WriteWholeFile(path, StampedImage(4 * 512));
  std::unique_ptr<BlockDeviceSource> source = BlockDeviceSource::Open(path, {}, nullptr, nullptr);
  ASSERT_NE(source, nullptr);
  std::array<std::uint8_t, 512> buffer{};
  ASSERT_EQ(ReadSectorNumber(*source, 2, buffer.data()), SectorStatus::kGood);
  // The size stays the same, so only the contents change under the open source; the second read
  // must deliver the new bytes, not a result kept from the first.
  WriteWholeFile(path, std::vector<std::uint8_t>(4 * 512, 0x5A));
  ASSERT_EQ(ReadSectorNumber(*source, 2, buffer.data()), SectorStatus::kGood);
  EXPECT_EQ(buffer[0], 0x5A);
}

TEST(BlockDeviceSourceTest, SaysWhyItCannotOpen) {
  std::string error;
  EXPECT_EQ(BlockDeviceSource::Open("/nonexistent/fd9", {}, &error, nullptr), nullptr);
  EXPECT_EQ(error, "cannot open '/nonexistent/fd9': " + MissingFileReason("/nonexistent/fd9"));
}

}  // namespace
