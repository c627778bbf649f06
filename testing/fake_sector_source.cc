/*
 * Serves sector reads from a byte vector and decides the outcome of a read by the fault scripted
 * for its sector number. ReadSector logs the attempt, waits while the sector is blocked, then
 * applies a scripted failure or copies the bytes out. One mutex guards the image, faults, logs and
 * share counts, and one condition variable signals both that a reader has begun to wait and that a
 * block was lifted. A share forwards to the disk and owns it through a shared_ptr, while the drive
 * A: factory holds only a weak one.
 */
#include "testing/fake_sector_source.h"

#include <algorithm>
#include <cstring>

class FakeSectorSource::ShareSource : public SectorSource {
 public:
  explicit ShareSource(std::shared_ptr<FakeSectorSource> disk) : disk_(std::move(disk)) {
    std::lock_guard<std::mutex> lock(disk_->mutex_);
    ++disk_->openShares_;
    ++disk_->sharesMade_;
  }
  // The lock is released when this body ends, before the member disk_ is destroyed. That order
  // matters when this share is the last owner, since the mutex lives inside the disk.
  ~ShareSource() override {
    std::lock_guard<std::mutex> lock(disk_->mutex_);
    --disk_->openShares_;
  }
  DiskGeometry Geometry() const override { return disk_->Geometry(); }
  SectorStatus ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector, int attempt,
                          std::uint8_t* out) override {
    return disk_->ReadSector(cylinder, head, sector, attempt, out);
  }

 private:
  std::shared_ptr<FakeSectorSource> disk_;
};

SectorStatus ReadSectorNumber(SectorSource& source, std::uint32_t number, std::uint8_t* out, int attempt) {
  const DiskGeometry g = source.Geometry();
  // With 18 sectors per track and 2 heads, number 2880 gives track 160, so cylinder 80, head 0,
  // sector 0, which ReadSector refuses.
  const std::uint32_t track = number / g.SectorsPerTrack;
  return source.ReadSector(static_cast<std::uint16_t>(track / g.Heads), static_cast<std::uint16_t>(track % g.Heads),
                           static_cast<std::uint16_t>(number % g.SectorsPerTrack), attempt, out);
}

FakeSectorSource::FakeSectorSource() : FakeSectorSource(std::vector<std::uint8_t>(ByteCount(kHighDensity1440), 0)) {}

FakeSectorSource::FakeSectorSource(std::vector<std::uint8_t> image, DiskGeometry geometry)
    : image_(std::move(image)), geometry_(geometry) {}

FakeSectorSource::~FakeSectorSource() { ReleaseAll(); }

void FakeSectorSource::WriteAt(std::size_t offset, std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Must come before the subtraction below, which is unsigned and would wrap for an offset past
  // the end.
  if (offset >= image_.size()) return;
  const std::size_t n = std::min(bytes.size(), image_.size() - offset);
  std::memcpy(image_.data() + offset, bytes.data(), n);
}

void FakeSectorSource::FillSector(std::uint32_t sector, std::uint8_t value) {
  // No lock is taken here because WriteAt takes it and std::mutex is not recursive.
  WriteAt(std::size_t{sector} * geometry_.BytesPerSector, std::string(geometry_.BytesPerSector, static_cast<char>(value)));
}

std::size_t FakeSectorSource::ImageSize() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return image_.size();
}

void FakeSectorSource::FailTimes(std::uint32_t sector, int times, SectorStatus how) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A negative count is clamped to 0, since below zero means fail always. A block on the sector
  // stays in force.
  faults_[sector].failuresLeft = std::max(times, 0);
  faults_[sector].how = how;
}

void FakeSectorSource::FailAlways(std::uint32_t sector, SectorStatus how) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_[sector].failuresLeft = -1;
  faults_[sector].how = how;
}

void FakeSectorSource::Heal(std::uint32_t sector) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_[sector].failuresLeft = 0;
}

void FakeSectorSource::Block(std::uint32_t sector) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_[sector].blocked = true;
}

void FakeSectorSource::Release(std::uint32_t sector) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_[sector].blocked = false;
  // Readers of several sectors and WaitUntilBlocked share this condition variable, so waking just
  // one could pick the wrong waiter.
  changed_.notify_all();
}

void FakeSectorSource::ReleaseAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [sector, fault] : faults_) fault.blocked = false;
  changed_.notify_all();
}

bool FakeSectorSource::WaitUntilBlocked(std::uint32_t sector, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before the first wait, so a reader that is already waiting gives true
  // at once. Using find avoids adding an entry for an unscripted sector.
  return changed_.wait_for(lock, timeout, [&] {
    auto it = faults_.find(sector);
    return it != faults_.end() && it->second.waiting > 0;
  });
}

int FakeSectorSource::Attempts(std::uint32_t sector) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = attempts_.find(sector);
  return it == attempts_.end() ? 0 : it->second;
}

int FakeSectorSource::TotalAttempts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(order_.size());
}

std::vector<std::uint32_t> FakeSectorSource::AttemptOrder() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return order_;
}

std::vector<int> FakeSectorSource::AttemptNumbers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return attemptNumbers_;
}

int FakeSectorSource::OpenShares() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return openShares_;
}

int FakeSectorSource::SharesMade() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sharesMade_;
}

std::unique_ptr<SectorSource> FakeSectorSource::Share() {
  return std::make_unique<ShareSource>(shared_from_this());
}

void FakeSectorSource::InstallAsDriveA() {
  // A shared_ptr captured here would keep the disk alive for as long as the factory is installed.
  // With the weak one, the factory returns null once the disk is gone.
  std::weak_ptr<FakeSectorSource> weak = weak_from_this();
  SetDriveASourceFactoryForTesting([weak]() -> std::unique_ptr<SectorSource> {
    std::shared_ptr<FakeSectorSource> disk = weak.lock();
    return disk == nullptr ? nullptr : disk->Share();
  });
}

void FakeSectorSource::UninstallDriveA() { SetDriveASourceFactoryForTesting(nullptr); }

SectorStatus FakeSectorSource::ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector,
                                          int attempt, std::uint8_t* out) {
  const DiskGeometry& g = geometry_;
  // Returns before the logging below, so an address outside the layout never counts as an attempt.
  if (cylinder >= g.Cylinders || head >= g.Heads || sector >= g.SectorsPerTrack) return SectorStatus::kNoData;
  const std::uint32_t sectorNumber = ImageSectorNumber(g, cylinder, head, sector);
  std::unique_lock<std::mutex> lock(mutex_);
  ++attempts_[sectorNumber];
  order_.push_back(sectorNumber);
  attemptNumbers_.push_back(attempt);
  const std::size_t offset = std::size_t{sectorNumber} * g.BytesPerSector;
  // The first test keeps the subtraction from wrapping. In a 1000-byte image, sector 1 starts at
  // 512 and has 488 bytes left, so it is not in the image.
  const bool inImage = offset <= image_.size() && image_.size() - offset >= g.BytesPerSector;
  auto it = faults_.find(sectorNumber);
  if (it != faults_.end()) {
    // This reference outlives the wait below, during which other threads may add entries. That
    // holds because std::map insertions leave references valid and no method erases an entry.
    Fault& fault = it->second;
    if (fault.blocked) {
      ++fault.waiting;
      changed_.notify_all();
      // The wait gives up the mutex, so other threads can script or release meanwhile. The failure
      // count is read afterwards, so a change made during the block applies to this attempt.
      changed_.wait(lock, [&] { return !fault.blocked; });
      --fault.waiting;
    }
    if (fault.failuresLeft != 0) {
      // Only a positive count runs down: after FailTimes(5, 2) it goes 2, 1, 0 and the third read
      // succeeds, while -1 stays put.
      if (fault.failuresLeft > 0) --fault.failuresLeft;
      if (fault.how != SectorStatus::kCrcError || !inImage) return SectorStatus::kNoData;
      std::memcpy(out, image_.data() + offset, g.BytesPerSector);
      return SectorStatus::kCrcError;
    }
  }
  if (!inImage) return SectorStatus::kNoData;
  std::memcpy(out, image_.data() + offset, g.BytesPerSector);
  return SectorStatus::kGood;
}
