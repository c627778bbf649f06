// FluxImage: what a flux image file gives the decoder, whatever its format.
// A track is recorded as one or more revolutions of the disk, each either as
// the times between successive flux transitions (SCP, KryoFlux) or as bit
// cells already separated from the flux (HFE).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One revolution of one track, index to index, followed by the start of
// what the disk carried next (the next revolution, or the track's own start
// for an image that stores the track as a loop) so that a sector written
// across the index can be read whole.
struct TrackRevolution {
  enum class Kind : std::uint8_t { kFlux, kCells };
  Kind kind = Kind::kFlux;

  // kFlux: ticks between successive transitions; one tick lasts tickNs.
  std::vector<std::uint32_t> flux;
  double tickNs = 0;

  // kCells: one byte a bit cell, 1 where a transition falls, else 0; one
  // cell lasts cellNs.
  std::vector<std::uint8_t> cells;
  double cellNs = 0;

  // How many of the leading flux values (or cells) belong to this
  // revolution; the rest is what followed it.
  std::size_t own = 0;
};

// The most flux values one revolution may hold: a transition every 100 ns
// of a 200 ms turn, more than any drive passes on. Readers refuse longer
// revolutions, so that one costs bounded time and memory.
inline constexpr std::size_t kMostFluxPerRevolution = std::size_t{1} << 21;

class FluxImage {
 public:
  virtual ~FluxImage() = default;

  // The cylinders and heads the image has room for; some tracks may be
  // missing from it.
  virtual std::uint16_t Cylinders() const = 0;
  virtual std::uint16_t Heads() const = 0;

  // The revolutions recorded for track (cylinder, head): 0 when the image
  // holds no such track.
  virtual int Revolutions(std::uint16_t cylinder, std::uint16_t head) const = 0;

  // Reads revolution `revolution` of the track into `out`, followed by at
  // least `followNs` nanoseconds of what came after it where the image has
  // that. False when it cannot be read (then `out` is unspecified).
  virtual bool ReadRevolution(std::uint16_t cylinder, std::uint16_t head, int revolution, double followNs,
                              TrackRevolution& out) = 0;
};
