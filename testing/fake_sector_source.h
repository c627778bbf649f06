// A disk for tests: a 1.44 MB image held in memory (or an image of any
// length and layout), with faults scripted per sector and every read attempt
// counted. Sectors are numbered in image order. Thread-safe: a test thread
// can script and inspect it while a worker reads.
//
//   auto disk = std::make_shared<FakeSectorSource>();
//   disk->WriteAt(DriveASectorNumber(0, 0, 3) * 512, "hello");
//   disk->FailTimes(DriveASectorNumber(0, 0, 3), 2);  // third attempt reads
//   disk->InstallAsDriveA();                          // OpenDriveA serves it
//   ...
//   EXPECT_EQ(disk->Attempts(DriveASectorNumber(0, 0, 3)), 3);
//   FakeSectorSource::UninstallDriveA();
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "media/drive_a.h"
#include "media/sector_source.h"

// The image-order number of a sector of the 1.44 MB disk the fake holds by
// default.
constexpr std::uint32_t DriveASectorNumber(std::uint32_t cylinder, std::uint32_t head, std::uint32_t sector) {
  return ImageSectorNumber(kHighDensity1440, cylinder, head, sector);
}

// Drive A: configured as the image at `path`, with `mapfile` if not empty.
inline DriveAConfig DriveAImage(std::string path, std::string mapfile = {}) {
  DriveAConfig config;
  config.path = std::move(path);
  config.mapfile = std::move(mapfile);
  return config;
}

// Reads sector `number` (image order) of `source` by its cylinder, head and
// sector; a number past the disk reads as cylinder past the last one.
SectorStatus ReadSectorNumber(SectorSource& source, std::uint32_t number, std::uint8_t* out, int attempt = 0);

class FakeSectorSource : public SectorSource, public std::enable_shared_from_this<FakeSectorSource> {
 public:
  // A zero-filled 1.44 MB disk.
  FakeSectorSource();
  // A disk of layout `geometry` holding `image`, of any length: a sector
  // not wholly inside it cannot be read.
  explicit FakeSectorSource(std::vector<std::uint8_t> image, DiskGeometry geometry = kHighDensity1440);
  ~FakeSectorSource() override;  // releases blocked readers first

  // ---- Content
  // Copies `bytes` into the image at byte `offset` (may span sectors; bytes
  // past the image's end are dropped).
  void WriteAt(std::size_t offset, std::string_view bytes);
  // Fills all 512 bytes of `sector` with `value`.
  void FillSector(std::uint32_t sector, std::uint8_t value);
  std::size_t ImageSize() const;

  // ---- Faults (the latest call for a sector replaces earlier ones)
  // The next `times` attempts on `sector` fail as `how` says (kNoData: no
  // data; kCrcError: the image's bytes, reported as failing their CRC);
  // later ones read.
  void FailTimes(std::uint32_t sector, int times, SectorStatus how = SectorStatus::kNoData);
  // Every attempt on `sector` fails as `how` says.
  void FailAlways(std::uint32_t sector, SectorStatus how = SectorStatus::kNoData);
  // Removes the fault scripted for `sector`.
  void Heal(std::uint32_t sector);
  // Attempts on `sector` wait (counted, not yet finished) until Release.
  void Block(std::uint32_t sector);
  // Lets waiting and later attempts on `sector` go on.
  void Release(std::uint32_t sector);
  void ReleaseAll();
  // Waits until a reader is waiting on blocked `sector`; false on timeout.
  bool WaitUntilBlocked(std::uint32_t sector, std::chrono::milliseconds timeout);

  // ---- Observation
  // Attempts on `sector` so far, successful or not (a blocked one counts).
  int Attempts(std::uint32_t sector) const;
  int TotalAttempts() const;
  // The sectors attempted, in the order the attempts began.
  std::vector<std::uint32_t> AttemptOrder() const;
  // The attempt number each read was asked with, in the same order.
  std::vector<int> AttemptNumbers() const;
  // How many sources from Share() are alive (an open drive A: holds one).
  int OpenShares() const;
  // How many sources Share() has handed out in all.
  int SharesMade() const;

  // ---- Use as drive A:
  // A source reading this disk that keeps it alive; one per open of drive A:.
  std::unique_ptr<SectorSource> Share();
  // Makes OpenDriveA hand out Share() of this disk (the disk must be owned
  // by a std::shared_ptr).
  void InstallAsDriveA();
  // Makes OpenDriveA serve the configured source again.
  static void UninstallDriveA();

  DiskGeometry Geometry() const override { return geometry_; }
  SectorStatus ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector, int attempt,
                          std::uint8_t* out) override;

 private:
  struct Fault {
    SectorStatus how = SectorStatus::kNoData;
    int failuresLeft = 0;  // < 0: fail always
    bool blocked = false;
    int waiting = 0;
  };
  class ShareSource;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint8_t> image_;
  const DiskGeometry geometry_;
  std::map<std::uint32_t, Fault> faults_;
  std::map<std::uint32_t, int> attempts_;
  std::vector<std::uint32_t> order_;
  std::vector<int> attemptNumbers_;
  int openShares_ = 0;
  int sharesMade_ = 0;
};
