// One KryoFlux stream file (trackNN.S.raw): the flux transitions of one
// track as the KryoFlux board sampled them, with out-of-band blocks giving
// the index pulses, the sample clock and the state of the transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The default sample clock, ((18,432,000 * 73) / 14) / 4 Hz, used when the
// stream does not name its own ("sck=" in a KFInfo block).
inline constexpr double kKryoFluxSampleClock = 18432000.0 * 73.0 / 14.0 / 4.0;

struct KryoFluxStream {
  std::vector<std::uint32_t> flux;    // sample clocks between transitions
  std::vector<std::size_t> indexes;   // the transition each index pulse fell in, ascending
  double sampleClock = kKryoFluxSampleClock;
  std::uint32_t hardwareStatus = 0;   // from the StreamEnd block: 0 all well
  bool ended = false;                 // a StreamEnd block was met

  // Revolutions between index pulses: revolution k is flux[indexes[k]] up
  // to flux[indexes[k + 1]].
  int Revolutions() const { return indexes.size() < 2 ? 0 : static_cast<int>(indexes.size() - 1); }
};

// Parses `bytes`. False when they are not a whole, consistent stream (a
// block cut off, an out-of-band block whose stream position disagrees with
// the data); then `error` says what is wrong in a few words.
bool ParseKryoFluxStream(std::span<const std::uint8_t> bytes, KryoFluxStream& out, std::string* error);
