/*
 * Lays a track out once, then for each revolution damages its bytes, encodes them as MFM cells and
 * turns the set cells into times between transitions. One random generator serves the damage,
 * speed and jitter of all the revolutions in turn, so an added draw changes everything after it.
 */
#include "media/flux/mfm_track_decoder.h"
#include "tools/flux/flux_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The speed changes slowly: it is worked out afresh every so many cells.
constexpr std::size_t kSpeedStep = 32;
// The shortest interval a drive passes on.
constexpr double kShortestNs = 100;

}  // namespace

RenderedTrack RenderTrack(std::uint16_t cylinder, std::uint16_t head, std::span<const std::uint8_t> data,
                          const TrackFormat& format, const DamageMap& damage, const FluxRenderOptions& options) {
  // Seeding by cylinder and head makes a track come out the same whichever other tracks are
  // rendered.
  FixedRandom random(options.seed ^ (std::uint64_t{cylinder} << 40) ^ (std::uint64_t{head} << 32));
  const LaidOutTrack track =
      LayOutTrack(static_cast<std::uint8_t>(cylinder), static_cast<std::uint8_t>(head), data, format);
  RenderedTrack out;
  out.revolutionNs = static_cast<double>(track.bytes.size() * kMfmCellsPerByte) * options.cellNs;
  for (int rev = 0; rev < options.revolutions; ++rev) {
    std::vector<bool> weakCells;
    const std::vector<TrackByte> bytes = DamagedBytes(track, cylinder, head, damage, rev, random, weakCells);
    const std::vector<std::uint8_t> cells = EncodeMfm(bytes);
    if (rev == 0) {
      out.cells = cells;
      out.weakCells = weakCells;
    }
    // The speed strays by up to `drift`: half as a steady offset for the
    // revolution, half as a wobble around it.
    const double offset = (random.Uniform() - 0.5) * options.drift;
    const double wobble = 0.5 * options.drift;
    const double phase = random.Uniform() * 2 * std::numbers::pi;
    std::vector<double> flux;
    flux.reserve(cells.size() / 2);
    double at = 0, last = 0, cell = options.cellNs;
    const double n = static_cast<double>(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i % kSpeedStep == 0) {
        const double turn = 2 * std::numbers::pi * static_cast<double>(i) / n;
        // A faster disk has shorter cells: with drift 0.03 a 1000 ns cell stays between about 971
        // and 1031 ns. The sine makes one full turn per revolution.
        cell = options.cellNs / (1 + offset + wobble * std::sin(turn + phase));
      }
      if (cells[i] != 0) {
        const double sigma = weakCells[i] ? options.weakJitterNs : options.jitterNs;
        double jitter = random.Normal(sigma);
        if (options.jitterClip > 0) jitter = std::clamp(jitter, -options.jitterClip * sigma, options.jitterClip * sigma);
        const double when = at + cell / 2 + jitter;
        // Each interval runs from the last transition as emitted, so jitter does not add up. If
        // only 60 ns have passed, 100 is stored and the next interval comes out 40 shorter.
        flux.push_back(std::max(kShortestNs, when - last));
        last = last + flux.back();
      }
      at += cell;
    }
    out.flux.push_back(std::move(flux));
  }
  return out;
}
