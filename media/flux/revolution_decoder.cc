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
  out.track = Separate(*cells, flux.first(own), own);
  if (out.track.cutOff && own < flux.size()) out.track = Separate(*cells, flux, own);
  // Where the loop left a sector unread, the clock fitted to the whole
  // revolution may read it.
  if (LeftUnread(out.track, expectedSectors)) {
    cells_.clear();
    const std::size_t ownCells = clockFit_.Run(flux, revolution_.tickNs, own, *cells, cells_, kMaxCells);
    MergeReadings(out.track, DecodeMfmTrack(cells_, ownCells));
  }
  return out;
}
