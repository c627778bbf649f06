/*
 * Scans a fake drive A: whose sectors all hold the same text, so the expected counts are simple
 * multiples of the sectors read. One test lets the scan finish. The other holds a read open on a
 * second thread, asks for a stop and checks that the scan ends right after that sector.
 */
#include "cli/console_scan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "testing/fake_sector_source.h"
#include "testing/stamped_image.h"
#include "recovery/scan_result.h"
#include "recovery/word_filter.h"

namespace {

// Every sector: one word, then spaces to its end.
const std::string kSector = "word" + std::string(508, ' ');

// Bytes, words, spaces and ignored words, in that order. In each 512-byte sector the first of the
// 508 spaces ends "word", and the other 507 each end an empty word, which counts as ignored.
ScanCounts Counts(int sectors) { return {sectors * 512, sectors, sectors * 508, sectors * 507}; }

class ConsoleScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_ = std::make_shared<FakeSectorSource>();
    for (std::uint32_t s = 0; s < SectorCount(kHighDensity1440); ++s) disk_->WriteAt(s * 512, kSector);
    disk_->InstallAsDriveA();
  }
  void TearDown() override { FakeSectorSource::UninstallDriveA(); }

  std::shared_ptr<FakeSectorSource> disk_;
  ScopedTempDir dir_;
  RecoverySettings settings_;
};

TEST_F(ConsoleScanTest, AFullScanReportsEveryTrackAndTheSummary) {
  int lastDone = 0, lastTotal = 0;
  ConsoleScan scan(dir_ / "out.txt", kHighDensity1440, {}, [&](int done, int total) {
    lastDone = done;
    lastTotal = total;
  });
  ASSERT_TRUE(scan.Run(settings_));
  // 2 heads x 80 cylinders.
  EXPECT_EQ(scan.Steps(), 160);
  EXPECT_EQ(lastDone, 160);
  EXPECT_EQ(lastTotal, 160);
  EXPECT_EQ(scan.LastStatus(), FormatScanSummary(Counts(2880)));
  EXPECT_EQ(scan.Result().end, ScanEnd::kFinished);
}

TEST_F(ConsoleScanTest, AnInterruptStopsTheScanWithoutLosingWhatWasRecovered) {
  // Head 0, cylinder 10, sector 4 blocks until the scan has been asked to stop.
  const std::uint32_t blocked = DriveASectorNumber(10, 0, 4);
  disk_->Block(blocked);
  std::atomic<bool> interrupt{false};
  ConsoleScan scan(dir_ / "out.txt", kHighDensity1440, {}, nullptr);
  scan.SetInterruptCheck([&] { return interrupt.load(); });
  std::thread user([&] {
    ASSERT_TRUE(disk_->WaitUntilBlocked(blocked, std::chrono::seconds(10)));
    interrupt = true;  // Ctrl+C while the drive is busy
    while (scan.StopFlag().load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Released only once the stop flag is set; any earlier and the scan could go on to read more
    // sectors.
    disk_->Release(blocked);
  });
  ASSERT_TRUE(scan.Run(settings_));
  user.join();
  // The scan takes head 0's cylinders in turn, so cylinders 0 to 9 are complete; the unfinished
  // eleventh track reports no step.
  EXPECT_EQ(scan.Steps(), 10);
  // Ten whole tracks and the five sectors of the eleventh, every word kept.
  const int sectors = 10 * 18 + 5;
  EXPECT_EQ(scan.LastStatus(), FormatScanSummary(Counts(sectors), TrackAddress{10, 0}));
  EXPECT_EQ(scan.Result().end, ScanEnd::kStopped);
  std::string expected(kBanner, kBannerLength);
  for (int i = 0; i < sectors; ++i) expected += kSector;
  EXPECT_EQ(ReadWholeFile(dir_ / "out.txt"), expected);
  // Sector 4 is the fifth of its track and is kept; sector 5 must never be tried.
  EXPECT_EQ(disk_->Attempts(blocked + 1), 0);
}

}  // namespace
