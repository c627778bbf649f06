// Renders the tracks of a raw disk image as a drive would read them: the
// MFM cells of each revolution, with its damage, and the times between
// their flux transitions, with the jitter of a worn disk and the speed
// drift of a real drive.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/flux/flux_damage.h"
#include "tools/flux/mfm_track_encoder.h"

struct FluxRenderOptions {
  int revolutions = 3;
  double cellNs = 1000;         // 500 kbit/s
  double jitterNs = 40;         // deviation of each transition from its place
  double jitterClip = 0;        // jitter cut off at this many deviations (0: never)
  double weakJitterNs = 250;    // the same for the transitions of weak bits
  double drift = 0.03;          // the most the speed strays from nominal, as a share
  std::uint64_t seed = 1;
};

struct RenderedTrack {
  // Per revolution, index to index: nanoseconds between transitions (the
  // first from the index).
  std::vector<std::vector<double>> flux;
  double revolutionNs = 0;  // nominal length of one revolution
  // Revolution 0's cells, and which are the cells of weak bits, for cell images.
  std::vector<std::uint8_t> cells;
  std::vector<bool> weakCells;
};

RenderedTrack RenderTrack(std::uint16_t cylinder, std::uint16_t head, std::span<const std::uint8_t> data,
                          const TrackFormat& format, const DamageMap& damage, const FluxRenderOptions& options);
