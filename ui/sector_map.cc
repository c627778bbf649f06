/*
 * Keeps one atomic byte for each sector, at the sector's number in an image of the disk, and a
 * counter of changes. Mark stores the state and then raises the counter with release order, so a
 * reader that sees the new count through Changes also sees that state. Reset may replace the
 * array, so nothing may mark or read meanwhile.
 */
#include "ui/sector_map.h"

void SectorMap::Reset(const DiskGeometry& geometry) {
  const std::uint32_t count = SectorCount(geometry);
  // An array of the same size is reused and only cleared below.
  if (count != count_ || states_ == nullptr) {
    states_ = std::make_unique<std::atomic<std::uint8_t>[]>(count);
    count_ = count;
  }
  geometry_ = geometry;
  for (std::uint32_t i = 0; i < count_; ++i) states_[i].store(0, std::memory_order_relaxed);
  changes_.fetch_add(1, std::memory_order_release);
}

void SectorMap::Mark(WORD cylinder, WORD head, WORD sector, SectorOutcome outcome) {
  if (cylinder >= geometry_.Cylinders || head >= geometry_.Heads || sector >= geometry_.SectorsPerTrack) return;
  // Stands for an outcome that has no case below.
  SectorState state = SectorState::kFailed;
  switch (outcome) {
    case SectorOutcome::kGood: state = SectorState::kGood; break;
    case SectorOutcome::kDamagedKept: state = SectorState::kDamagedKept; break;
    case SectorOutcome::kDamaged: state = SectorState::kDamaged; break;
    case SectorOutcome::kFailed: state = SectorState::kFailed; break;
  }
  states_[ImageSectorNumber(geometry_, cylinder, head, sector)].store(static_cast<std::uint8_t>(state),
                                                                      std::memory_order_relaxed);
  changes_.fetch_add(1, std::memory_order_release);
}

SectorState SectorMap::At(WORD cylinder, WORD head, WORD sector) const {
  if (states_ == nullptr || cylinder >= geometry_.Cylinders || head >= geometry_.Heads ||
      sector >= geometry_.SectorsPerTrack) {
    return SectorState::kNotTried;
  }
  return static_cast<SectorState>(
      states_[ImageSectorNumber(geometry_, cylinder, head, sector)].load(std::memory_order_relaxed));
}

std::array<std::uint32_t, kSectorStateCount> SectorMap::Counts() const {
  std::array<std::uint32_t, kSectorStateCount> counts{};
  // The stored bytes are 0 to 4, so each is a valid index.
  for (std::uint32_t i = 0; i < count_; ++i) ++counts[states_[i].load(std::memory_order_relaxed)];
  return counts;
}
