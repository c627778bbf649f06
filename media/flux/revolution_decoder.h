// RevolutionDecoder: one revolution of a flux image's track (or the stretch
// of it where a sector lies), read and decoded into its sectors. The flux is separated into cells by the data
// separator's loop; where that leaves a sector unread, also with the clock
// fitted to the whole revolution (clock_fit.h), and each sector is taken
// from whichever separation read it better. What follows the revolution is
// separated too only for a sector written across the index.
//
// Each decoder keeps its own working memory, so decoders in several threads
// may decode tracks of one image at once; the image itself is read under a
// lock they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "media/flux/clock_fit.h"
#include "media/flux/data_separator.h"
#include "media/flux/flux_image.h"
#include "media/flux/mfm_track_decoder.h"

// One revolution's sectors, and what was measured of the track on it.
struct DecodedRevolution {
  DecodedTrack track;  // empty when the revolution cannot be read
  std::optional<CellLength> cells;  // flux: the cell length it was separated with
  double nominalCellNs = 0;  // the data rate's cell, 0 when not measured
  double revolutionNs = 0;   // the revolution's length, 0 when not measured
};

// A stretch of a revolution: shares of its length from the index (`to`
// may pass 1, into what followed the revolution).
struct RevolutionStretch {
  double from = 0, to = 0;
};

class RevolutionDecoder {
 public:
  // Reads revolution `revolution` of track (cylinder, head) of `image`,
  // holding `imageLock` while it reads, and decodes it. Flux is separated
  // with cells of `cells` when given, else with those measured on it. A
  // track is taken to hold `expectedSectors` sectors (0 while the layout is
  // not known): fewer found calls for the second look.
  DecodedRevolution Decode(FluxImage& image, std::mutex& imageLock, std::uint16_t cylinder, std::uint16_t head,
                           int revolution, std::optional<CellLength> cells, std::size_t expectedSectors);

  // The same for stretches of the revolution only, where sector `record`
  // is looked for: the sectors whose IDs lie in them, their idCell counted
  // from their stretch's start; of two copies of a sector, the better. A
  // stretch beginning before the index (`from` below 0) is looked at at
  // the revolution's end too (from `from` + 1 to `to` + 1). The fitted clock
  // has its look where the loop does not read `record`. Costs about the
  // stretches' share of decoding the whole revolution.
  DecodedTrack DecodeStretches(FluxImage& image, std::mutex& imageLock, std::uint16_t cylinder, std::uint16_t head,
                               int revolution, std::optional<CellLength> cells,
                               std::span<const RevolutionStretch> stretches, std::uint8_t record);

 private:
  DecodedTrack Separate(CellLength cells, std::span<const std::uint32_t> flux, std::size_t own);
  // DecodeStretches' work on the revolution read, for one stretch.
  DecodedTrack DecodeStretch(std::optional<CellLength> cells, RevolutionStretch stretch, std::uint8_t record);
  // Separates `flux` with the loop, and with the fitted clock too where
  // the loop leaves a sector unread.
  DecodedTrack SeparateBothWays(CellLength cells, std::span<const std::uint32_t> flux, std::size_t own,
                                std::size_t expectedSectors);

  TrackRevolution revolution_;
  std::vector<std::uint8_t> cells_;
  ClockFit clockFit_;
};

// True when `track` leaves a sector unread: one failed, an ID mark was
// damaged, or fewer than `expectedSectors` sectors were found.
bool LeftUnread(const DecodedTrack& track, std::size_t expectedSectors);

// Adds to `into` the sectors `other` (another reading of the same
// revolution) read that `into` did not read as well, in track order.
void MergeReadings(DecodedTrack& into, DecodedTrack other);
