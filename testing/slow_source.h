// For window tests: a 1.44 MB disk whose every read takes its time, so that
// a scan lasts long enough for a user (or a test acting as one) to act in
// the middle of it. Byte i of image sector n is fill(n, i).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include "media/sector_source.h"

class SlowSource : public SectorSource {
 public:
  using Fill = std::function<std::uint8_t(std::uint32_t sector, std::uint32_t i)>;

  SlowSource(std::chrono::microseconds perRead, Fill fill) : perRead_(perRead), fill_(std::move(fill)) {}

  DiskGeometry Geometry() const override { return kHighDensity1440; }
  SectorStatus ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector, int,
                          std::uint8_t* out) override {
    std::this_thread::sleep_for(perRead_);
    const std::uint32_t number = ImageSectorNumber(kHighDensity1440, cylinder, head, sector);
    for (std::uint32_t i = 0; i < kHighDensity1440.BytesPerSector; ++i) out[i] = fill_(number, i);
    return SectorStatus::kGood;
  }

 private:
  std::chrono::microseconds perRead_;
  Fill fill_;
};
