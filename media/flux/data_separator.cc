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
// Adding and taking away 1.5 * 2^52 rounds a double to the nearest whole
// number, quicker than a conversion to an integer and back.
constexpr double kRoundingMagic = 6755399441055744.0;
// 1 / n for the runs of MFM data.
constexpr std::array<double, kLongestMfmRun + 1> kReciprocal{0, 1, 1.0 / 2, 1.0 / 3, 1.0 / 4};

// How many transitions EstimateCellLength looks at, and how close to a
// multiple of a cell a transition must be to count for that cell length.
constexpr std::size_t kEstimateSample = 2048;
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
  // Cells without a transition are zero: the buffer is cleared once and
  // the transitions are set in it.
  const std::size_t start = std::min(cells.size(), maxCells);
  cells.resize(maxCells, 0);
  std::uint8_t* out = cells.data();
  std::size_t next = start;  // the cell after the last transition set
  std::size_t ownCells = own == 0 ? start : maxCells;
  double phase = 0;  // time since the centre of the cell of the last transition
  // 1 / the cell length as it was a transition ago: close enough to count
  // cells by, and it keeps the division out of the way of the next step.
  double inverse = 1 / cell_;
  for (std::size_t i = 0; i < flux.size(); ++i) {
    if (i == own) ownCells = next;
    phase += flux[i] * tickNs;
    const double count = (phase * inverse + kRoundingMagic) - kRoundingMagic;  // cells to this transition
    if (count < 1) continue;  // less than half a cell after the last: noise, merged into the next
    if (count >= static_cast<double>(maxCells - next)) {
      // More cells than a revolution can hold: the recording ends here.
      next = maxCells;
      break;
    }
    const double error = phase - count * cell_;  // within half a cell
    const auto cellsToIt = static_cast<std::size_t>(count);
    next += cellsToIt;
    const double offset = std::min(64.0, std::fabs(error) * inverse * 128.0);
    out[next - 1] = static_cast<std::uint8_t>(kCellTransition | (static_cast<unsigned>(offset) << 1));
    if (cellsToIt <= kLongestMfmRun) {
      inverse = 1 / cell_;
      cell_ = std::clamp(cell_ + kFrequencyGain * error * kReciprocal[cellsToIt], minCell, maxCell);
    }
    phase = error * (1 - kPhaseGain);
  }
  cells.resize(next);
  return std::min(ownCells, next);
}
