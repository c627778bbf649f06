// ClockFit: a second way to separate flux into bit cells, for revolutions
// the data separator's loop could not read. The loop follows the clock from
// the transitions behind it only, and a worn disk's jitter pushes it about.
// This fits the clock to the whole revolution instead, from both sides:
//  1. the speed, from how far the runs between transitions fall from whole
//     cells, around each transition;
//  2. the grid's phase, as the circular mean of the transitions' phases
//     around each, in two widening windows: enough to say which cell each
//     transition belongs to;
//  3. the phase each transition then shows, smoothed by a Kalman filter
//     forward and a Rauch-Tung-Striebel pass back, with the clock's
//     wandering chosen as the one the flux fits best.
// Each transition then goes to its nearest cell, or to the next nearest
// where that keeps the runs between transitions within MFM's 2 to 4 cells
// at less cost (a dynamic programme over the two choices).
//
// It costs several times the loop, and reads what the loop reads on a
// clean disk: the flux source uses it only where the loop left a sector
// unread. One ClockFit keeps its working memory between revolutions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "media/flux/data_separator.h"

class ClockFit {
 public:
  // Separates `flux` (ticks of `tickNs`) into `cells` as DataSeparator::Run
  // does (the same cell format, at most `maxCells` of them, counted from
  // the flux's start), with cells near `length.measuredNs` to begin with.
  // Returns the cells taken by the first `own` flux values.
  std::size_t Run(std::span<const std::uint32_t> flux, double tickNs, std::size_t own, CellLength length,
                  std::vector<std::uint8_t>& cells, std::size_t maxCells);

 private:
  struct Candidates {
    std::array<long, 2> cell;    // the nearest cell (plus one) and the next nearest
    std::array<double, 2> cost;  // their squared distances
  };
  struct Filtered {
    double phase, frequency;  // the filter's state after a transition
    double p00, p01, p11;     // and its covariance
  };

  void FollowSpeed();
  void FitPhase(std::size_t window, std::size_t smoothing);
  double Misfit(double noise, double wander);
  void SmoothPhase(double noise, double wander);
  void ChooseCells();

  std::vector<double> nominal_;   // each transition's place, in cells of the measured length
  std::vector<double> at_;        // its place on the fitted grid
  std::vector<double> observed_;  // the grid's phase it shows
  std::vector<double> work_, cosines_, sines_, lengths_;
  std::vector<Filtered> filtered_;
  std::vector<Candidates> candidates_;
  std::vector<long> chosen_;      // its cell, plus one
  std::vector<std::uint8_t> from_;
};
