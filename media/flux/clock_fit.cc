#include "media/flux/clock_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Half-width, in transitions, of the window the speed is measured over.
constexpr std::size_t kSpeedWindow = 128;
// The phase stages: half-widths, in transitions, of the window whose
// circular mean gives the grid's phase, and of the moving average that
// smooths it. The first window is short enough to follow what speed the
// first step missed.
struct Stage {
  std::size_t window;
  std::size_t smoothing;
};
constexpr std::array<Stage, 2> kStages{{{4, 32}, {16, 64}}};
// How fast the clock's frequency may wander (variance per cell of its
// random walk, in cells): the choices tried, from a steady drive to one
// whose speed changes within a few hundred cells. Every few transitions
// are enough to choose.
constexpr std::array<double, 4> kWanders{1e-11, 1e-10, 1e-9, 1e-8};
constexpr std::size_t kChoosingStride = 4;
// Added to the measured jitter (in cells) so that a clean recording's
// filter still trusts what it has seen.
constexpr double kLeastNoise = 0.01;

// Cost, in squared cells, of a run between transitions that MFM never
// writes (1 cell, or 5 and more): moving a transition to its second
// nearest cell costs between 0 and 1.
constexpr double kBadRunCost = 0.5;
constexpr long kShortestRun = 2;
constexpr long kLongestRun = 4;
constexpr double kImpossible = 1e9;

// The whole number nearest x (|x| < 2^51): adding and taking away 1.5 * 2^52
// rounds, quicker than the library's std::round.
double Nearest(double x) {
  constexpr double kRoundingMagic = 6755399441055744.0;
  return (x + kRoundingMagic) - kRoundingMagic;
}

// cos and sin of 2 pi x for x in [0, 1), from a table.
class UnitCircle {
 public:
  UnitCircle() {
    for (std::size_t k = 0; k <= kSteps; ++k) {
      const double a = 2 * std::numbers::pi * static_cast<double>(k) / kSteps;
      cos_[k] = std::cos(a);
      sin_[k] = std::sin(a);
    }
  }
  void At(double x, double& c, double& s) const {
    const double f = x * kSteps;
    const auto k = std::min(static_cast<std::size_t>(f), kSteps - 1);
    const double w = f - static_cast<double>(k);
    c = cos_[k] + (cos_[k + 1] - cos_[k]) * w;
    s = sin_[k] + (sin_[k + 1] - sin_[k]) * w;
  }

 private:
  static constexpr std::size_t kSteps = 4096;
  std::array<double, kSteps + 1> cos_{}, sin_{};
};

const UnitCircle& Circle() {
  static const UnitCircle circle;
  return circle;
}

// atan2(y, x) in turns (-0.5 to 0.5), within 2e-6 of a turn: a polynomial
// for the arc tangent, much quicker than the library's.
double Turns(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (ax == 0 && ay == 0) return 0;
  const double z = std::min(ax, ay) / std::max(ax, ay);
  const double z2 = z * z;
  double a = z * (0.9998660 + z2 * (-0.3302995 + z2 * (0.1801410 + z2 * (-0.0851330 + z2 * 0.0208351))));
  if (ay > ax) a = std::numbers::pi / 2 - a;
  if (x < 0) a = std::numbers::pi - a;
  if (y < 0) a = -a;
  return a / (2 * std::numbers::pi);
}

// The sum of the values within `half` of position i, from their prefix
// sums (prefix[k]: the sum of the first k values).
double WindowSum(const std::vector<double>& prefix, std::size_t i, std::size_t half) {
  const std::size_t n = prefix.size() - 1;
  const std::size_t from = i > half ? i - half : 0;
  const std::size_t to = std::min(n, i + half + 1);
  return prefix[to] - prefix[from];
}

// Prefix sums of cos and sin of 2 pi values[i].
void PhasorSums(const std::vector<double>& values, std::vector<double>& cosines, std::vector<double>& sines) {
  const std::size_t n = values.size();
  cosines.assign(n + 1, 0);
  sines.assign(n + 1, 0);
  const UnitCircle& circle = Circle();
  for (std::size_t i = 0; i < n; ++i) {
    double c = 0, s = 0;
    circle.At(values[i] - std::floor(values[i]), c, s);
    cosines[i + 1] = cosines[i] + c;
    sines[i + 1] = sines[i] + s;
  }
}

// The filter's prediction from one transition to the next, `dt` cells on,
// for a frequency that wanders by `wander` a cell: the covariance grows by
// F P F' + Q, F = [1 dt; 0 1].
struct Predicted {
  double p00, p01, p11;
};
Predicted Predict(double p00, double p01, double p11, double dt, double wander) {
  return {p00 + 2 * dt * p01 + dt * dt * p11 + wander * dt * dt * dt / 3, p01 + dt * p11 + wander * dt * dt / 2,
          p11 + wander * dt};
}

}  // namespace

void ClockFit::FollowSpeed() {
  const std::size_t n = at_.size();
  lengths_.assign(n + 1, 0);
  work_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A long run says little: it is left out of the phases, and counted short.
    const double run = std::min(i == 0 ? at_[0] : at_[i] - at_[i - 1], kLongestRun + 0.5);
    work_[i] = run < kLongestRun + 0.5 ? run : 0;
    lengths_[i + 1] = lengths_[i] + run;
  }
  PhasorSums(work_, cosines_, sines_);
  double position = 0, last = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Runs of k cells measure k times the ratio of the true cell to the
    // measured one: their mean shift from whole cells over their mean length.
    const double shift = Turns(WindowSum(sines_, i, kSpeedWindow), WindowSum(cosines_, i, kSpeedWindow));
    const double count = static_cast<double>(std::min(n, i + kSpeedWindow + 1) - (i > kSpeedWindow ? i - kSpeedWindow : 0));
    const double ratio = 1 + shift * count / std::max(WindowSum(lengths_, i, kSpeedWindow), 1.0);
    position += (at_[i] - last) / ratio;
    last = at_[i];
    at_[i] = position;
  }
}

void ClockFit::FitPhase(std::size_t window, std::size_t smoothing) {
  const std::size_t n = at_.size();
  PhasorSums(at_, cosines_, sines_);
  work_.resize(n);
  double last = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double p = Turns(WindowSum(sines_, i, window), WindowSum(cosines_, i, window));
    p += Nearest(last - p);  // unwrapped: the grid moves far less than half a cell between transitions
    work_[i] = p;
    last = p;
  }
  // Smoothed, then taken off.
  lengths_.assign(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) lengths_[i + 1] = lengths_[i] + work_[i];
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t from = i > smoothing ? i - smoothing : 0;
    const std::size_t to = std::min(n, i + smoothing + 1);
    at_[i] -= (lengths_[to] - lengths_[from]) / static_cast<double>(to - from);
  }
}

double ClockFit::Misfit(double noise, double wander) {
  // The filter forward over every few transitions; the sum of its
  // innovations' log-likelihoods, negated.
  const double r = noise * noise;
  double phase = observed_[0], frequency = 0;
  double p00 = r, p01 = 0, p11 = 1e-6;
  double misfit = 0, product = 1;
  for (std::size_t i = 0, step = 0; i < observed_.size(); i += kChoosingStride, ++step) {
    if (i > 0) {
      const double dt = std::max(nominal_[i] - nominal_[i - kChoosingStride], 1e-3);
      phase += frequency * dt;
      const Predicted p = Predict(p00, p01, p11, dt, wander);
      p00 = p.p00;
      p01 = p.p01;
      p11 = p.p11;
    }
    const double s = p00 + r;
    const double innovation = observed_[i] - phase;
    misfit += innovation * innovation / s;
    product *= s;
    if (step % 16 == 15) {  // a logarithm every 16 steps, of their product
      misfit += std::log(product);
      product = 1;
    }
    const double k0 = p00 / s, k1 = p01 / s;
    phase += k0 * innovation;
    frequency += k1 * innovation;
    p11 -= k1 * p01;
    p01 *= 1 - k0;
    p00 *= 1 - k0;
  }
  return misfit + std::log(product);
}

void ClockFit::SmoothPhase(double noise, double wander) {
  const std::size_t n = observed_.size();
  filtered_.resize(n);
  const double r = noise * noise;
  double phase = observed_[0], frequency = 0;
  double p00 = r, p01 = 0, p11 = 1e-6;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) {
      const double dt = std::max(nominal_[i] - nominal_[i - 1], 1e-3);
      phase += frequency * dt;
      const Predicted p = Predict(p00, p01, p11, dt, wander);
      p00 = p.p00;
      p01 = p.p01;
      p11 = p.p11;
    }
    const double s = p00 + r;
    const double k0 = p00 / s, k1 = p01 / s;
    const double innovation = observed_[i] - phase;
    phase += k0 * innovation;
    frequency += k1 * innovation;
    p11 -= k1 * p01;
    p01 *= 1 - k0;
    p00 *= 1 - k0;
    filtered_[i] = Filtered{phase, frequency, p00, p01, p11};
  }
  // Back: each transition's phase from both sides.
  double sPhase = filtered_[n - 1].phase, sFrequency = filtered_[n - 1].frequency;
  at_[n - 1] = nominal_[n - 1] - sPhase;
  for (std::size_t i = n - 1; i-- > 0;) {
    const Filtered& f = filtered_[i];
    const double dt = std::max(nominal_[i + 1] - nominal_[i], 1e-3);
    const Predicted a = Predict(f.p00, f.p01, f.p11, dt, wander);
    // The smoother's gain P F' A^-1.
    const double c00 = f.p00 + dt * f.p01, c01 = f.p01;
    const double c10 = f.p01 + dt * f.p11, c11 = f.p11;
    const double det = a.p00 * a.p11 - a.p01 * a.p01;
    const double i00 = a.p11 / det, i01 = -a.p01 / det, i11 = a.p00 / det;
    const double dPhase = sPhase - (f.phase + f.frequency * dt), dFrequency = sFrequency - f.frequency;
    sPhase = f.phase + (c00 * i00 + c01 * i01) * dPhase + (c00 * i01 + c01 * i11) * dFrequency;
    sFrequency = f.frequency + (c10 * i00 + c11 * i01) * dPhase + (c10 * i01 + c11 * i11) * dFrequency;
    at_[i] = nominal_[i] - sPhase;
  }
}

void ClockFit::ChooseCells() {
  const std::size_t n = at_.size();
  chosen_.resize(n);
  from_.resize(n);
  // Each transition's two choices: its nearest cell and its next nearest.
  candidates_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double nearest = Nearest(at_[i]);
    const double d = at_[i] - nearest;
    candidates_[i] = Candidates{{static_cast<long>(nearest), static_cast<long>(d >= 0 ? nearest + 1 : nearest - 1)},
                                {d * d, (1 - std::fabs(d)) * (1 - std::fabs(d))}};
  }
  // Viterbi: total[k], the least cost of the transitions so far with the
  // last at its choice k; bit k of from_, the choice before it.
  std::array<double, 2> total = candidates_[0].cost;
  from_[0] = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const Candidates& now = candidates_[i];
    const Candidates& before = candidates_[i - 1];
    std::array<double, 2> next{};
    std::uint8_t bits = 0;
    for (std::size_t k = 0; k < 2; ++k) {
      double best = 0;
      for (std::size_t j = 0; j < 2; ++j) {
        const long run = now.cell[k] - before.cell[j];
        const double step = run <= 0 ? kImpossible : (run >= kShortestRun && run <= kLongestRun ? 0 : kBadRunCost);
        const double candidate = total[j] + step;
        if (j == 0 || candidate < best) {
          best = candidate;
          bits = static_cast<std::uint8_t>((bits & ~(1u << k)) | (j << k));
        }
      }
      next[k] = best + now.cost[k];
    }
    from_[i] = bits;
    total = next;
  }
  std::size_t k = total[1] < total[0] ? 1 : 0;
  for (std::size_t i = n; i-- > 0;) {
    chosen_[i] = candidates_[i].cell[k];
    k = (from_[i] >> k) & 1u;
  }
}

std::size_t ClockFit::Run(std::span<const std::uint32_t> flux, double tickNs, std::size_t own, CellLength length,
                          std::vector<std::uint8_t>& cells, std::size_t maxCells) {
  const std::size_t n = flux.size();
  cells.clear();
  if (n == 0) return 0;
  nominal_.resize(n);
  double time = 0;
  for (std::size_t i = 0; i < n; ++i) {
    time += flux[i] * tickNs;
    nominal_[i] = time / length.measuredNs;
  }
  at_ = nominal_;
  FollowSpeed();
  for (const Stage& stage : kStages) FitPhase(stage.window, stage.smoothing);
  // The coarse fit says which cell each transition belongs to; the phase
  // each then shows, smoothed, places the grid finely.
  observed_.resize(n);
  double spread = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double cell = Nearest(at_[i]);
    observed_[i] = nominal_[i] - cell;
    spread += (at_[i] - cell) * (at_[i] - cell);
  }
  const double noise = std::sqrt(spread / static_cast<double>(n)) + kLeastNoise;
  double wander = kWanders[0], best = 0;
  for (double w : kWanders) {
    const double misfit = Misfit(noise, w);
    if (w == kWanders[0] || misfit < best) {
      best = misfit;
      wander = w;
    }
  }
  SmoothPhase(noise, wander);
  ChooseCells();

  cells.assign(maxCells, 0);
  std::size_t next = 0;  // the cell after the last transition set
  std::size_t ownCells = own == 0 ? 0 : maxCells;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == own) ownCells = next;
    // A transition lies mid-cell: on the grid, at the cell's number plus a half.
    const long cell = chosen_[i] - 1;
    if (cell < static_cast<long>(next)) continue;  // in the last one's cell, or before: merged
    if (static_cast<std::size_t>(cell) >= maxCells) {
      next = maxCells;
      break;
    }
    const double offset = std::min(64.0, std::fabs(at_[i] - static_cast<double>(chosen_[i])) * 128.0);
    cells[static_cast<std::size_t>(cell)] =
        static_cast<std::uint8_t>(kCellTransition | (static_cast<unsigned>(offset) << 1));
    next = static_cast<std::size_t>(cell) + 1;
  }
  cells.resize(next);
  return std::min(ownCells, next);
}
