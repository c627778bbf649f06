#include "media/flux/data_separator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// How far the loop lets the cell length wander from the nominal one.
constexpr double kMaxDrift = 0.10;
// Share of each transition's phase error the loop corrects at once, and
// share of it (per cell) taken into the cell length.
constexpr double kPhaseGain = 0.3;
constexpr double kFrequencyGain = 0.02;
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

namespace {

// The mean length of a cell among the transitions of `flux` that lie within
// kEstimateTolerance of 2, 3 or 4 cells of `cellNs`; how many did is `hits`.
double FitCells(std::span<const std::uint32_t> flux, double tickNs, double cellNs, std::size_t& hits) {
  double sum = 0;
  hits = 0;
  for (std::uint32_t f : flux) {
    const double ns = f * tickNs;
    const double cells = ns / cellNs;
    const double nearest = std::round(cells);
    if (nearest >= 2 && nearest <= 4 && std::fabs(cells - nearest) <= kEstimateTolerance) {
      ++hits;
      sum += ns / nearest;
    }
  }
  return hits == 0 ? cellNs : sum / static_cast<double>(hits);
}

}  // namespace

CellLength EstimateCellLength(std::span<const std::uint32_t> flux, double tickNs) {
  constexpr std::array<double, 3> kCandidates{kCellNs500k, kCellNs300k, kCellNs250k};
  const auto sample = flux.first(std::min(flux.size(), kEstimateSample));
  CellLength best;
  std::size_t bestHits = 0;
  for (double nominal : kCandidates) {
    std::size_t hits = 0;
    double measured = FitCells(sample, tickNs, nominal, hits);
    if (hits <= bestHits) continue;
    // Fit again around what was found: windows around the nominal length
    // pass more of the transitions that lie toward it.
    measured = FitCells(sample, tickNs, measured, hits);
    bestHits = hits;
    best.nominalNs = nominal;
    best.measuredNs = std::clamp(measured, nominal * (1 - kMaxDrift), nominal * (1 + kMaxDrift));
  }
  return best;
}

DataSeparator::DataSeparator(CellLength length) : nominal_(length.nominalNs), cell_(length.measuredNs) {}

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
