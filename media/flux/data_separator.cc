#include "media/flux/data_separator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// How far the loop lets the cell length wander from the nominal one.
constexpr double kMaxDrift = 0.10;
// Share of each transition's phase error the loop corrects at once, and
// share of it (per cell) taken into the cell length.
constexpr double kPhaseGain = 0.65;
constexpr double kFrequencyGain = 0.04;
// Runs longer than this (no transition for so many cells) are not MFM
// data; they leave the cell length alone.
constexpr std::size_t kLongestMfmRun = 4;
// A transition less than this share of a cell after the last one is noise
// and is merged into the next interval.
constexpr double kShortestInterval = 0.5;

// How many transitions EstimateCellNs looks at, and how close to a
// multiple of a cell a transition must be to count for that cell length.
constexpr std::size_t kEstimateSample = 8192;
constexpr double kEstimateTolerance = 0.2;

}  // namespace

double EstimateCellNs(std::span<const std::uint32_t> flux, double tickNs) {
  constexpr std::array<double, 3> kCandidates{kCellNs500k, kCellNs300k, kCellNs250k};
  std::array<std::size_t, 3> hits{};
  const std::size_t n = std::min(flux.size(), kEstimateSample);
  for (std::size_t i = 0; i < n; ++i) {
    const double ns = flux[i] * tickNs;
    for (std::size_t c = 0; c < kCandidates.size(); ++c) {
      const double cells = ns / kCandidates[c];
      const double nearest = std::round(cells);
      if (nearest >= 2 && nearest <= 4 && std::fabs(cells - nearest) <= kEstimateTolerance) ++hits[c];
    }
  }
  const auto best = std::max_element(hits.begin(), hits.end()) - hits.begin();
  return kCandidates[static_cast<std::size_t>(best)];
}

DataSeparator::DataSeparator(double nominalCellNs) : nominal_(nominalCellNs), cell_(nominalCellNs) {}

std::size_t DataSeparator::Run(std::span<const std::uint32_t> flux, double tickNs, std::size_t own,
                               std::vector<std::uint8_t>& cells, std::size_t maxCells) {
  const double minCell = nominal_ * (1 - kMaxDrift);
  const double maxCell = nominal_ * (1 + kMaxDrift);
  std::size_t ownCells = cells.size();
  double phase = 0;  // time since the centre of the cell of the last transition
  for (std::size_t i = 0; i < flux.size(); ++i) {
    if (i == own) ownCells = cells.size();
    phase += flux[i] * tickNs;
    if (phase < kShortestInterval * cell_) continue;
    const double exact = phase / cell_;
    // A cell count that could overflow the buffer ends the revolution.
    if (exact >= static_cast<double>(maxCells - std::min(maxCells, cells.size()))) {
      cells.resize(maxCells, 0);
      return i < own ? cells.size() : ownCells;
    }
    const auto count = static_cast<std::size_t>(std::max(1.0, std::floor(exact + 0.5)));
    const double error = phase - static_cast<double>(count) * cell_;  // within half a cell
    const auto offset = static_cast<std::uint8_t>(std::min(64.0, std::fabs(error) / cell_ * 128.0));
    cells.insert(cells.end(), count - 1, 0);
    cells.push_back(static_cast<std::uint8_t>(kCellTransition | (offset << 1)));
    if (count <= kLongestMfmRun) {
      cell_ = std::clamp(cell_ + kFrequencyGain * error / static_cast<double>(count), minCell, maxCell);
    }
    phase = error * (1 - kPhaseGain);
  }
  if (own >= flux.size()) ownCells = cells.size();
  return ownCells;
}
