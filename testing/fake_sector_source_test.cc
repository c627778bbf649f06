/*
 * Exercises the fake disk through its public calls: scripted failures, damaged data, content at
 * sector and image edges, blocking across threads, and shares opened as drive A:. Most reads go
 * through the Read helper, which reduces the status to good or not good. The CRC test calls
 * ReadSectorNumber directly, because it must tell the statuses apart and pass its own attempt
 * numbers.
 */
#include "testing/fake_sector_source.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace {

bool Read(SectorSource& source, std::uint32_t sector, std::array<std::uint8_t, 512>* buffer = nullptr) {
  std::array<std::uint8_t, 512> scratch{};
  return ReadSectorNumber(source, sector, buffer != nullptr ? buffer->data() : scratch.data()) == SectorStatus::kGood;
}

TEST(FakeSectorSourceTest, ScriptedFaultsDecideEachAttempt) {
  FakeSectorSource disk;
  disk.FailTimes(5, 2);
  disk.FailAlways(6);
  disk.FailAlways(7);
  disk.Heal(7);
  const struct {
    std::uint32_t sector;
    std::array<bool, 4> outcomes;
  } cases[] = {
      {4, {true, true, true, true}},
      {5, {false, false, true, true}},
      {6, {false, false, false, false}},
      {7, {true, true, true, true}},
      {2880, {false, false, false, false}},  // past the end of the disk: not even attempted
  };
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < c.outcomes.size(); ++i) {
      EXPECT_EQ(Read(disk, c.sector), c.outcomes[i]) << "sector " << c.sector << ", attempt " << i + 1;
    }
    EXPECT_EQ(disk.Attempts(c.sector), c.sector < 2880 ? 4 : 0);
  }
  // Four sectors with four reads each make 16. The reads of 2880 leave no trace, which is also why
  // the last sector logged is 7.
  EXPECT_EQ(disk.TotalAttempts(), 16);
  EXPECT_EQ(disk.AttemptOrder().front(), 4u);
  EXPECT_EQ(disk.AttemptOrder().back(), 7u);
}

TEST(FakeSectorSourceTest, DamagedSectorsGiveTheirDataWithACrcError) {
  FakeSectorSource disk;
  disk.FillSector(5, 0x41);
  disk.FailTimes(5, 1, SectorStatus::kCrcError);
  std::array<std::uint8_t, 512> buffer{};
  EXPECT_EQ(ReadSectorNumber(disk, 5, buffer.data(), 0), SectorStatus::kCrcError);
  EXPECT_EQ(buffer[0], 0x41);
  // The single scripted failure was used up by the first read, so the same bytes now come back as
  // good.
  EXPECT_EQ(ReadSectorNumber(disk, 5, buffer.data(), 1), SectorStatus::kGood);
  EXPECT_EQ(disk.AttemptNumbers(), (std::vector<int>{0, 1}));
}

TEST(FakeSectorSourceTest, HoldsTheContentWritten) {
  FakeSectorSource disk;
  disk.WriteAt(511, "ab");  // spans sectors 0 and 1
  disk.FillSector(2, 0x7F);
  // The offset is the image's last byte, so only the "x" is stored and the image keeps its size.
  disk.WriteAt(2880 * 512 - 1, "xyz");  // cut at the end of the disk
  std::array<std::uint8_t, 512> buffer{};
  ASSERT_TRUE(Read(disk, 0, &buffer));
  EXPECT_EQ(buffer[511], 'a');
  ASSERT_TRUE(Read(disk, 1, &buffer));
  EXPECT_EQ(buffer[0], 'b');
  EXPECT_EQ(buffer[1], 0);
  ASSERT_TRUE(Read(disk, 2, &buffer));
  EXPECT_EQ(buffer[0], 0x7F);
  EXPECT_EQ(buffer[511], 0x7F);
  ASSERT_TRUE(Read(disk, 2879, &buffer));
  EXPECT_EQ(buffer[511], 'x');
  EXPECT_EQ(disk.ImageSize(), 2880u * 512);

  FakeSectorSource shortDisk(std::vector<std::uint8_t>(1000, 1));
  EXPECT_TRUE(Read(shortDisk, 0));
  EXPECT_FALSE(Read(shortDisk, 1)) << "only 488 bytes of sector 1";
}

TEST(FakeSectorSourceTest, BlockedReadWaitsForRelease) {
  FakeSectorSource disk;
  disk.FailTimes(3, 1);
  disk.Block(3);
  // Stays -1 until the read returns, which tells a read still waiting from one that finished with
  // failure (0) or success (1).
  std::atomic<int> result{-1};
  std::thread reader([&] { result = Read(disk, 3) ? 1 : 0; });
  // Needed before the -1 check, which would otherwise also pass if the thread had not started yet.
  ASSERT_TRUE(disk.WaitUntilBlocked(3, std::chrono::seconds(10)));
  EXPECT_EQ(result.load(), -1);
  EXPECT_EQ(disk.Attempts(3), 1) << "a waiting attempt counts";
  // Must precede the join, since the reader cannot finish while the sector is blocked.
  disk.Release(3);
  reader.join();
  EXPECT_EQ(result.load(), 0) << "the scripted failure still applies";
  EXPECT_TRUE(Read(disk, 3)) << "released for good";
  // The reader has left its wait, so the waiting count is back to 0 and this call runs into its
  // timeout.
  EXPECT_FALSE(disk.WaitUntilBlocked(3, std::chrono::milliseconds(1)));
}

TEST(FakeSectorSourceTest, SharesCountOpensOfDriveA) {
  auto disk = std::make_shared<FakeSectorSource>();
  disk->FailAlways(9);
  disk->InstallAsDriveA();
  {
    // Each open source owns the disk through a shared_ptr, so both must go out of scope before the
    // expiry check below can hold.
    std::unique_ptr<SectorSource> first = OpenDriveA();
    std::unique_ptr<SectorSource> second = OpenDriveA();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(disk->OpenShares(), 2);
    EXPECT_FALSE(Read(*first, 9));
    EXPECT_TRUE(Read(*second, 8));
    EXPECT_EQ(disk->Attempts(9), 1) << "shares read the same disk";
  }
  EXPECT_EQ(disk->OpenShares(), 0);
  EXPECT_EQ(disk->SharesMade(), 2);
  std::weak_ptr<FakeSectorSource> weak = disk;
  disk.reset();
  EXPECT_TRUE(weak.expired()) << "installing does not keep the disk alive";
  // The factory is still installed here, but its weak pointer no longer locks, so it hands out
  // null.
  EXPECT_EQ(OpenDriveA(), nullptr);
  // The factory is not tied to the disk's lifetime, so it has to be removed or later opens in this
  // process would still use it.
  FakeSectorSource::UninstallDriveA();
}

}  // namespace
