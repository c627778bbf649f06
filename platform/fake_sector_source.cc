/*
 * Serves sector reads from an image held in memory, with failures and stalls that can be set per
 * sector, and records which sectors were asked for. ReadSector logs the attempt, waits while the
 * sector is blocked, then applies pending failures, then copies the data. One mutex guards the
 * image, faults and counters; one condition variable signals both a reader that starts waiting and
 * a block that is lifted. Share hands out handles that forward to the same disk.
 */
#include "platform/fake_sector_source.h"

#include <algorithm>
#include <cstring>

class FakeSectorSource::ShareSource : public SectorSource {
 public:
  explicit ShareSource(std::shared_ptr<FakeSectorSource> disk) : disk_(std::move(disk)) {
    // The lock goes through disk_ because the parameter has been moved from by now.
    std::lock_guard<std::mutex> lock(disk_->mutex_);
    ++disk_->openShares_;
    ++disk_->sharesMade_;
  }
  ~ShareSource() override {
    // This lock ends with the destructor body, before disk_ is released, so the mutex still exists
    // when it is unlocked even if this handle was the last owner.
    std::lock_guard<std::mutex> lock(disk_->mutex_);
    --disk_->openShares_;
  }
  bool ReadSector(std::uint32_t sectorNumber, std::uint8_t* out) override {
    return disk_->ReadSector(sectorNumber, out);
  }

 private:
  std::shared_ptr<FakeSectorSource> disk_;
};

FakeSectorSource::FakeSectorSource()
    : FakeSectorSource(std::vector<std::uint8_t>(std::size_t{kDriveASectors} * kDriveSectorSize, 0)) {}

FakeSectorSource::FakeSectorSource(std::vector<std::uint8_t> image) : image_(std::move(image)) {}

FakeSectorSource::~FakeSectorSource() { ReleaseAll(); }

void FakeSectorSource::WriteAt(std::size_t offset, std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (offset >= image_.size()) return;
  // Bytes past the end of the image are dropped: 100 bytes at offset 1000 of a 1024-byte image
  // write only 24.
  const std::size_t n = std::min(bytes.size(), image_.size() - offset);
  std::memcpy(image_.data() + offset, bytes.data(), n);
}

void FakeSectorSource::FillSector(std::uint32_t sector, std::uint8_t value) {
  WriteAt(std::size_t{sector} * kDriveSectorSize, std::string(kDriveSectorSize, static_cast<char>(value)));
}

std::size_t FakeSectorSource::ImageSize() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return image_.size();
}

void FakeSectorSource::FailTimes(std::uint32_t sector, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A negative count is raised to 0 because a negative failuresLeft means failing without end.
  faults_[sector].failuresLeft = std::max(times, 0);
}

void FakeSectorSource::FailAlways(std::uint32_t sector) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_[sector].failuresLeft = -1;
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
  changed_.notify_all();
}

void FakeSectorSource::ReleaseAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [sector, fault] : faults_) fault.blocked = false;
  changed_.notify_all();
}

bool FakeSectorSource::WaitUntilBlocked(std::uint32_t sector, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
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
  std::weak_ptr<FakeSectorSource> weak = weak_from_this();
  // The factory does not own the disk, so installing it does not prolong the disk's life; once the
  // disk is gone it yields null.
  SetDriveASourceFactoryForTesting([weak]() -> std::unique_ptr<SectorSource> {
    std::shared_ptr<FakeSectorSource> disk = weak.lock();
    return disk == nullptr ? nullptr : disk->Share();
  });
}

void FakeSectorSource::UninstallDriveA() { SetDriveASourceFactoryForTesting(nullptr); }

bool FakeSectorSource::ReadSector(std::uint32_t sectorNumber, std::uint8_t* out) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Counted before the outcome is known, so stalled, failed and out-of-range reads are included.
  ++attempts_[sectorNumber];
  order_.push_back(sectorNumber);
  auto it = faults_.find(sectorNumber);
  if (it != faults_.end()) {
    Fault& fault = it->second;
    if (fault.blocked) {
      ++fault.waiting;
      changed_.notify_all();
      // The wait gives up the mutex, so Release can get in. The fault is held by reference
      // meanwhile, so its entry must not be erased; Release and Heal only change its fields.
      changed_.wait(lock, [&] { return !fault.blocked; });
      --fault.waiting;
    }
    if (fault.failuresLeft < 0) return false;
    if (fault.failuresLeft > 0) {
      --fault.failuresLeft;
      return false;
    }
  }
  const std::size_t offset = std::size_t{sectorNumber} * kDriveSectorSize;
  // The first test keeps the subtraction from wrapping. A sector only partly inside the image
  // fails: with two and a half sectors of data, sector 2 has half a sector left.
  if (offset > image_.size() || image_.size() - offset < kDriveSectorSize) return false;
  std::memcpy(out, image_.data() + offset, kDriveSectorSize);
  return true;
}
