// One KryoFlux stream file (trackNN.S.raw): the flux transitions of one
// track as the KryoFlux board sampled them, with out-of-band blocks giving
// the index pulses, the sample clock and the state of the transfer.
//
// A stream is checked and indexed without expanding it: the transitions of
// one revolution are decoded from the stream's bytes when they are asked
// for, so that memory follows one revolution, not the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The default sample clock, ((18,432,000 * 73) / 14) / 4 Hz, used when the
// stream does not name its own ("sck=" in a KFInfo block).
inline constexpr double kKryoFluxSampleClock = 18432000.0 * 73.0 / 14.0 / 4.0;

// Where a transition's blocks begin in the stream's bytes, and its number.
struct KryoFluxMark {
  std::size_t offset = 0;
  std::size_t transition = 0;
};

struct KryoFluxStream {
  // One mark for each index pulse (at most kMostKryoFluxIndexes of them),
  // at the transition the pulse fell in, ascending.
  std::vector<KryoFluxMark> indexes;
  std::size_t transitions = 0;        // in the whole stream
  double sampleClock = kKryoFluxSampleClock;
  std::uint32_t hardwareStatus = 0;   // from the StreamEnd block: 0 all well
  bool ended = false;                 // a StreamEnd block was met

  // Revolutions between index pulses: revolution k runs from indexes[k] up
  // to indexes[k + 1].
  int Revolutions() const { return indexes.size() < 2 ? 0 : static_cast<int>(indexes.size() - 1); }
};

// The most index pulses of a stream that are kept: enough for 256
// revolutions. A real stream holds a few; more are not looked at.
inline constexpr std::size_t kMostKryoFluxIndexes = 257;

// Checks `bytes` and indexes them. False when they are not a consistent
// stream (an out-of-band block too short for its kind, or whose stream
// position disagrees with the data); then `error` says what is wrong in a
// few words. A stream cut short (without its StreamEnd block, or ending
// inside a block) is read up to its last whole block; `ended` tells.
bool ParseKryoFluxStream(std::span<const std::uint8_t> bytes, KryoFluxStream& out, std::string* error);

// Appends to `flux` the sample clocks between transitions, decoding
// `bytes` (a stream ParseKryoFluxStream accepted) from the transition that
// begins at `from`: `count` transitions, then more while their sum stays
// under `followClocks`. Stops early at the end of the stream.
void ReadKryoFluxTransitions(std::span<const std::uint8_t> bytes, const KryoFluxMark& from, std::size_t count,
                             double followClocks, std::vector<std::uint32_t>& flux);
