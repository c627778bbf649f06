// SectorMap: what became of each sector of the disk in the scan under way
// (or the last one), shared by the worker, which marks each sector when it
// is done with it, and the window that shows the map. One state a sector, in
// the order of an image of the disk; no lock: each state is read and
// written on its own.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "media/disk_geometry.h"
#include "platform/win_types.h"
#include "recovery/scan_host.h"

enum class SectorState : std::uint8_t { kNotTried, kGood, kDamagedKept, kDamaged, kFailed };
inline constexpr int kSectorStateCount = 5;

class SectorMap {
 public:
  // Every sector of `geometry` not tried. Only while no worker marks.
  void Reset(const DiskGeometry& geometry);
  // From the worker: the outcome of sector (cylinder, head, sector).
  void Mark(WORD cylinder, WORD head, WORD sector, SectorOutcome outcome);

  const DiskGeometry& Geometry() const { return geometry_; }
  // The state of sector (cylinder, head, sector); not tried outside the geometry.
  SectorState At(WORD cylinder, WORD head, WORD sector) const;
  // How many sectors are in each state, by SectorState.
  std::array<std::uint32_t, kSectorStateCount> Counts() const;
  // Goes up with every change: a window redraws when it moved.
  std::uint32_t Changes() const { return changes_.load(std::memory_order_acquire); }

 private:
  DiskGeometry geometry_{};
  std::uint32_t count_ = 0;
  std::unique_ptr<std::atomic<std::uint8_t>[]> states_;
  std::atomic<std::uint32_t> changes_{0};
};
