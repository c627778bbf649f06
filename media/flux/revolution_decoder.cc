#include "media/flux/revolution_decoder.h"

#include <algorithm>
#include <numeric>

namespace {

// What each revolution is read with beyond its index: enough for a 512-byte
// sector at 250 kbit/s or a 1,024-byte one at 500 kbit/s written across it.
constexpr double kFollowNs = 25e6;
// The most cells one revolution may give (a 200 ms turn at 500 kbit/s is
// 200,000): more is a broken recording, not a disk.
constexpr std::size_t kMaxCells = std::size_t{1} << 19;

// How cleanly a damaged copy decoded, all its bytes together.
unsigned Clarity(const DecodedSector& s) { return std::accumulate(s.confidence.begin(), s.confidence.end(), 0u); }

}  // namespace

bool LeftUnread(const DecodedTrack& track, std::size_t expectedSectors) {
  if (track.idMarks > track.sectors.size() || track.sectors.size() < expectedSectors) return true;
  return std::any_of(track.sectors.begin(), track.sectors.end(), [](const DecodedSector& s) { return !s.crcOk; });
}

void MergeReadings(DecodedTrack& into, DecodedTrack other) {
  for (DecodedSector& s : other.sectors) {
    const auto same = std::find_if(into.sectors.begin(), into.sectors.end(),
                                   [&](const DecodedSector& known) { return known.id == s.id; });
    if (same == into.sectors.end()) {
      into.sectors.push_back(std::move(s));
    } else if (!same->crcOk && (s.crcOk || (s.hasData && (!same->hasData || Clarity(s) > Clarity(*same))))) {
      *same = std::move(s);
    }
  }
  std::sort(into.sectors.begin(), into.sectors.end(),
            [](const DecodedSector& a, const DecodedSector& b) { return a.idCell < b.idCell; });
  into.idMarks = std::max(into.idMarks, other.idMarks);
  into.cutOff = into.cutOff || other.cutOff;
}

DecodedTrack RevolutionDecoder::Separate(CellLength cells, std::span<const std::uint32_t> flux, std::size_t own) {
  cells_.clear();
  const std::size_t ownCells = DataSeparator(cells).Run(flux, revolution_.tickNs, own, cells_, kMaxCells);
  return DecodeMfmTrack(cells_, ownCells);
}

DecodedRevolution RevolutionDecoder::Decode(FluxImage& image, std::mutex& imageLock, std::uint16_t cylinder,
                                            std::uint16_t head, int revolution, std::optional<CellLength> cells,
                                            std::size_t expectedSectors) {
  DecodedRevolution out;
  {
    const std::lock_guard<std::mutex> hold(imageLock);
    if (!image.ReadRevolution(cylinder, head, revolution, kFollowNs, revolution_)) return out;
  }
  if (revolution_.kind == TrackRevolution::Kind::kCells) {
    const std::size_t own = std::min(revolution_.own, revolution_.cells.size());
    out.nominalCellNs = revolution_.cellNs;
    out.revolutionNs = static_cast<double>(own) * revolution_.cellNs;
    out.track = DecodeMfmTrack(revolution_.cells, own);
    return out;
  }
  const std::span<const std::uint32_t> flux = revolution_.flux;
  const std::size_t own = std::min(revolution_.own, flux.size());
  if (!cells) cells = EstimateCellLength(flux.first(own), revolution_.tickNs);
  out.cells = cells;
  out.nominalCellNs = cells->nominalNs;
  out.revolutionNs =
      std::accumulate(flux.begin(), flux.begin() + static_cast<std::ptrdiff_t>(own), 0.0) * revolution_.tickNs;
  out.track = SeparateBothWays(*cells, flux, own, expectedSectors);
  return out;
}

DecodedTrack RevolutionDecoder::SeparateBothWays(CellLength cells, std::span<const std::uint32_t> flux,
                                                 std::size_t own, std::size_t expectedSectors) {
  DecodedTrack track = Separate(cells, flux.first(own), own);
  if (track.cutOff && own < flux.size()) track = Separate(cells, flux, own);
  // Where the loop left a sector unread, the clock fitted to the whole
  // stretch may read it.
  if (LeftUnread(track, expectedSectors)) {
    cells_.clear();
    const std::size_t ownCells = clockFit_.Run(flux, revolution_.tickNs, own, cells, cells_, kMaxCells);
    MergeReadings(track, DecodeMfmTrack(cells_, ownCells));
  }
  return track;
}

DecodedTrack RevolutionDecoder::DecodeStretches(FluxImage& image, std::mutex& imageLock, std::uint16_t cylinder,
                                                std::uint16_t head, int revolution, std::optional<CellLength> cells,
                                                std::span<const RevolutionStretch> stretches, std::uint8_t record) {
  {
    const std::lock_guard<std::mutex> hold(imageLock);
    if (!image.ReadRevolution(cylinder, head, revolution, kFollowNs, revolution_)) return {};
  }
  DecodedTrack track;
  for (const RevolutionStretch& stretch : stretches) {
    MergeReadings(track, DecodeStretch(cells, stretch, record));
    // A sector lying just after the index on one revolution may lie just
    // before it on another: that copy is at this revolution's end.
    if (stretch.from < 0) MergeReadings(track, DecodeStretch(cells, {stretch.from + 1, stretch.to + 1}, record));
  }
  return track;
}

DecodedTrack RevolutionDecoder::DecodeStretch(std::optional<CellLength> cells, RevolutionStretch stretch,
                                              std::uint8_t record) {
  const double from = stretch.from, to = stretch.to;
  if (revolution_.kind == TrackRevolution::Kind::kCells) {
    // Cells cost nothing to separate: the stretch is cut from them.
    const std::size_t own = std::min(revolution_.own, revolution_.cells.size());
    const auto at = [&](double share) {
      return std::min(revolution_.cells.size(), static_cast<std::size_t>(std::max(0.0, share) * static_cast<double>(own)));
    };
    const std::span<const std::uint8_t> part = std::span(revolution_.cells).subspan(at(from), at(to) - at(from));
    return DecodeMfmTrack(part, part.size());
  }
  const std::span<const std::uint32_t> flux = revolution_.flux;
  const std::size_t own = std::min(revolution_.own, flux.size());
  if (!cells) cells = EstimateCellLength(flux.first(own), revolution_.tickNs);
  // The transitions from `from` to `to`, by the time since the index.
  const auto length = static_cast<double>(
      std::accumulate(flux.begin(), flux.begin() + static_cast<std::ptrdiff_t>(own), std::uint64_t{0}));
  const auto begin = static_cast<std::uint64_t>(std::max(0.0, from * length));
  const auto end = static_cast<std::uint64_t>(std::max(0.0, to * length));
  std::size_t first = 0, last = 0;
  std::uint64_t at = 0;
  while (first < flux.size() && at + flux[first] < begin) at += flux[first++];
  for (last = first; last < flux.size() && at + flux[last] <= end; ++last) at += flux[last];
  const std::span<const std::uint32_t> part = flux.subspan(first, last - first);
  DecodedTrack track = Separate(*cells, part, part.size());
  // The fitted clock can read no better a field the loop read good, or
  // read with every transition close to its cell's centre (the damage is
  // in what was written).
  const bool settled = std::any_of(track.sectors.begin(), track.sectors.end(), [&](const DecodedSector& s) {
    return s.id.record == record && s.hasData &&
           (s.crcOk || std::all_of(s.confidence.begin(), s.confidence.end(),
                                   [](std::uint8_t c) { return c == kCleanByte; }));
  });
  if (!settled) {
    cells_.clear();
    const std::size_t ownCells = clockFit_.Run(part, revolution_.tickNs, part.size(), *cells, cells_, kMaxCells);
    MergeReadings(track, DecodeMfmTrack(cells_, ownCells));
  }
  return track;
}
