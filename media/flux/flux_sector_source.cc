#include "media/flux/flux_sector_source.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>


namespace {

// What each revolution is read with beyond its index: enough for a 512-byte
// sector at 250 kbit/s or a 1,024-byte one at 500 kbit/s written across it.
constexpr double kFollowNs = 25e6;
// The most cells one revolution may give (a 200 ms turn at 500 kbit/s is
// 200,000): more is a broken recording, not a disk.
constexpr std::size_t kMaxCells = std::size_t{1} << 19;
// Tracks looked at to learn the layout: the first cylinders, then, if they
// hold no sector, one cylinder in this many across the disk.
constexpr std::uint16_t kFirstCylindersSampled = 3;
constexpr std::uint16_t kSampleSpread = 8;
// Tracks whose decoded sectors are kept: the scan reads a track's sectors
// together, so older ones are decoded again only if asked for again.
constexpr std::size_t kTracksKept = 4;
// Revolutions of a sampled track tried before it is taken for unreadable.
constexpr int kSampledRevolutions = 2;
// The most unformatted cylinders dropped from the end: a drive reads a few
// tracks past the last one formatted (82 or 84 of an 80-track disk).
constexpr std::uint16_t kMostUnformattedCylinders = 8;

}  // namespace

FluxSectorSource::FluxSectorSource(std::unique_ptr<FluxImage> image, bool keepDamaged)
    : image_(std::move(image)), keepDamaged_(keepDamaged) {}

std::unique_ptr<FluxSectorSource> FluxSectorSource::Open(std::unique_ptr<FluxImage> image, const std::string& path,
                                                         bool keepDamaged, std::string* error) {
  std::unique_ptr<FluxSectorSource> source(new FluxSectorSource(std::move(image), keepDamaged));
  if (!source->LearnLayout(path, error)) return nullptr;
  return source;
}

FluxSectorSource::Track& FluxSectorSource::TrackAt(std::uint16_t cylinder, std::uint16_t head) {
  Track& t = tracks_[std::size_t{cylinder} * image_->Heads() + head];
  if (!t.opened) {
    t.opened = true;
    t.revolutions = std::max(0, image_->Revolutions(cylinder, head));
    t.decoded.resize(static_cast<std::size_t>(t.revolutions));
  }
  return t;
}

bool FluxSectorSource::LearnLayout(const std::string& path, std::string* error) {
  const std::uint16_t cylinders = image_->Cylinders();
  const std::uint16_t heads = image_->Heads();
  tracks_.resize(std::size_t{cylinders} * heads);

  std::map<std::uint8_t, int> sizeCodes;
  std::vector<SectorId> ids;
  int lastWithSectors = -1;
  auto sample = [&](std::uint16_t cylinder) {
    for (std::uint16_t head = 0; head < heads; ++head) {
      const int revolutions = std::min(kSampledRevolutions, TrackAt(cylinder, head).revolutions);
      for (int rev = 0; rev < revolutions; ++rev) {
        const DecodedTrack& track = Decode(cylinder, head, rev);
        for (const DecodedSector& s : track.sectors) {
          ids.push_back(s.id);
          ++sizeCodes[s.id.sizeCode];
        }
        if (!track.sectors.empty()) {
          lastWithSectors = std::max<int>(lastWithSectors, cylinder);
          break;
        }
      }
    }
  };
  for (std::uint16_t c = 0; c < std::min(cylinders, kFirstCylindersSampled); ++c) sample(c);
  const std::uint16_t step = static_cast<std::uint16_t>(std::max(1, cylinders / kSampleSpread));
  for (int c = kFirstCylindersSampled; ids.empty() && c < cylinders; c += step) sample(static_cast<std::uint16_t>(c));
  if (ids.empty()) {
    if (error != nullptr) {
      *error = "'" + path + "' holds no IBM PC MFM sector that can be read (is it an FM, GCR or Amiga disk?)";
    }
    return false;
  }

  const std::uint8_t sizeCode =
      std::max_element(sizeCodes.begin(), sizeCodes.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  int lowest = 255, highest = 0;
  for (const SectorId& id : ids) {
    if (id.sizeCode != sizeCode) continue;
    lowest = std::min<int>(lowest, id.record);
    highest = std::max<int>(highest, id.record);
  }
  firstRecord_ = static_cast<std::uint8_t>(lowest);
  geometry_.Heads = heads;
  geometry_.SectorsPerTrack = static_cast<std::uint16_t>(highest - lowest + 1);
  geometry_.BytesPerSector = static_cast<std::uint32_t>(SectorBytes(sizeCode));

  // Drop trailing cylinders with no ID mark on any head: a drive stepped
  // past the formatted tracks.
  std::uint16_t used = cylinders;
  const int fewest = std::max(lastWithSectors + 1, cylinders - kMostUnformattedCylinders);
  while (used > fewest) {
    const std::uint16_t c = static_cast<std::uint16_t>(used - 1);
    bool formatted = false;
    for (std::uint16_t head = 0; head < heads && !formatted; ++head) {
      formatted = TrackAt(c, head).revolutions > 0 && Decode(c, head, 0).idMarks > 0;
    }
    if (formatted) break;
    --used;
  }
  geometry_.Cylinders = used;
  return true;
}

void FluxSectorSource::Keep(std::size_t track) {
  if (std::find(kept_.begin(), kept_.end(), track) != kept_.end()) return;
  kept_.push_back(track);
  if (kept_.size() <= kTracksKept) return;
  Track& oldest = tracks_[kept_.front()];
  kept_.pop_front();
  for (auto& slot : oldest.decoded) slot.reset();
  oldest.votes.clear();
}

DecodedTrack FluxSectorSource::Separate(const Track& track, std::span<const std::uint32_t> flux, std::size_t own) {
  cells_.clear();
  DataSeparator separator(*track.cells);
  const std::size_t ownCells = separator.Run(flux, revolution_.tickNs, own, cells_, kMaxCells);
  return DecodeMfmTrack(cells_, ownCells);
}

const DecodedTrack& FluxSectorSource::Decode(std::uint16_t cylinder, std::uint16_t head, int revolution) {
  const std::size_t index = std::size_t{cylinder} * image_->Heads() + head;
  Track& t = TrackAt(cylinder, head);
  std::optional<DecodedTrack>& slot = t.decoded[static_cast<std::size_t>(revolution)];
  if (slot) return *slot;
  Keep(index);
  ++revolutionsDecoded_;
  if (revolution > 0) ++laterRevolutionsDecoded_;
  if (!image_->ReadRevolution(cylinder, head, revolution, kFollowNs, revolution_)) {
    slot.emplace();
    return *slot;
  }
  if (revolution_.kind == TrackRevolution::Kind::kCells) {
    const std::size_t own = std::min(revolution_.own, revolution_.cells.size());
    slot = DecodeMfmTrack(revolution_.cells, own);
    return *slot;
  }
  const std::span<const std::uint32_t> flux = revolution_.flux;
  const std::size_t own = std::min(revolution_.own, flux.size());
  if (!t.cells) t.cells = EstimateCellLength(flux.first(own), revolution_.tickNs);
  // What follows the revolution is separated too only for a sector written
  // across the index.
  slot = Separate(t, flux.first(own), own);
  if (slot->cutOff && own < flux.size()) slot = Separate(t, flux, own);
  return *slot;
}

const DecodedSector* FluxSectorSource::Find(std::uint16_t cylinder, std::uint16_t head, int revolution,
                                            std::uint8_t record) {
  const DecodedSector* best = nullptr;
  for (const DecodedSector& s : Decode(cylinder, head, revolution).sectors) {
    if (s.id.record != record) continue;
    if (s.crcOk) return &s;
    if (best == nullptr || (s.hasData && !best->hasData)) best = &s;
  }
  return best;
}

const VoteResult* FluxSectorSource::Vote(std::uint16_t cylinder, std::uint16_t head, std::uint8_t record) {
  Track& t = TrackAt(cylinder, head);
  if (auto it = t.votes.find(record); it != t.votes.end()) return &it->second;
  std::vector<FieldCopy> copies;
  for (int rev = 0; rev < t.revolutions; ++rev) {
    for (const DecodedSector& s : Decode(cylinder, head, rev).sectors) {
      if (s.id.record != record || !s.hasData) continue;
      if (s.crcOk) {
        // A clean copy on a revolution the attempts did not reach.
        VoteResult clean;
        clean.bytes = s.bytes;
        clean.mark = s.dataMark;
        clean.crcOk = true;
        return &t.votes.emplace(record, std::move(clean)).first->second;
      }
      copies.push_back(FieldCopy{s.bytes, s.confidence, s.dataMark});
    }
  }
  if (copies.empty()) return nullptr;
  return &t.votes.emplace(record, VoteAcrossRevolutions(copies, true)).first->second;
}

void FluxSectorSource::CopyOut(std::span<const std::uint8_t> data, std::uint8_t* out) const {
  const std::size_t n = std::min<std::size_t>(data.size(), geometry_.BytesPerSector);
  if (n > 0) std::memcpy(out, data.data(), n);
  std::memset(out + n, 0, geometry_.BytesPerSector - n);
}

SectorStatus FluxSectorSource::ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector,
                                          int attempt, std::uint8_t* out) {
  if (cylinder >= geometry_.Cylinders || head >= geometry_.Heads || sector >= geometry_.SectorsPerTrack) {
    return SectorStatus::kNoData;
  }
  const int recordNumber = firstRecord_ + sector;
  if (recordNumber > 255) return SectorStatus::kNoData;
  const auto record = static_cast<std::uint8_t>(recordNumber);
  const Track& t = TrackAt(cylinder, head);
  if (t.revolutions == 0) return SectorStatus::kNoData;

  const int revolution = std::max(0, attempt) % t.revolutions;
  const DecodedSector* copy = Find(cylinder, head, revolution, record);
  if (copy != nullptr && copy->crcOk) {
    CopyOut(copy->Data(), out);
    return SectorStatus::kGood;
  }
  if (!keepDamaged_) {
    if (copy == nullptr || !copy->hasData) return SectorStatus::kNoData;
    CopyOut(copy->Data(), out);
    return SectorStatus::kCrcError;
  }
  const VoteResult* vote = Vote(cylinder, head, record);
  if (vote == nullptr) return SectorStatus::kNoData;
  const std::span<const std::uint8_t> field = vote->bytes;
  CopyOut(field.first(field.size() - std::min<std::size_t>(2, field.size())), out);  // without the CRC bytes
  return vote->crcOk ? SectorStatus::kGood : SectorStatus::kCrcError;
}
