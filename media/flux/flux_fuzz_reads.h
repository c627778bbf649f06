// For the fuzzers: reads a bounded share of everything an opened flux image
// offers, through the decoder and the vote, so that every path is taken
// without a single input running for long.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "media/flux/flux_sector_source.h"

inline void ReadSomeOfEverything(std::unique_ptr<FluxImage> image) {
  if (!image) return;
  constexpr int kTracks = 4, kSectors = 4, kAttempts = 3;
  std::string error;
  auto source = FluxSectorSource::Open(std::move(image), "fuzz", true, &error, 0);  // one thread: every input alike
  if (!source) return;
  const DiskGeometry g = source->Geometry();
  std::vector<std::uint8_t> out(g.BytesPerSector);
  int tracks = 0;
  for (std::uint16_t c = 0; c < g.Cylinders && tracks < kTracks; ++c) {
    for (std::uint16_t h = 0; h < g.Heads && tracks < kTracks; ++h, ++tracks) {
      for (std::uint16_t s = 0; s < std::min<int>(g.SectorsPerTrack, kSectors); ++s) {
        for (int a = 0; a < kAttempts; ++a) source->ReadSector(c, h, s, a, out.data());
      }
    }
  }
}
