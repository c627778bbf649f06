#include "media/flux/flux_sector_source.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <thread>
#include <utility>


namespace {

// Tracks looked at to learn the layout: the first ones the image holds
// (three cylinders of a two-sided disk), then, if they hold no sector, one
// in this many of the others across the disk, then all the rest.
constexpr std::size_t kFirstTracksSampled = 6;
constexpr std::size_t kSampleSpread = 8;
// Tracks whose decoded sectors are kept: the scan reads a track's sectors
// together, so older ones are decoded again only if asked for again.
constexpr std::size_t kTracksKept = 4;
// Revolutions of a sampled track tried before it is taken for unreadable.
constexpr int kSampledRevolutions = 2;
// The most unformatted cylinders dropped from the end: a drive reads a few
// tracks past the last one formatted (82 or 84 of an 80-track disk).
constexpr std::uint16_t kMostUnformattedCylinders = 8;
// Revolutions with no ID mark at all after which a track is taken for
// unformatted, and its other revolutions are not decoded.
constexpr int kBlankRevolutions = 3;
// The stretch of a later revolution decoded for one sector: where its ID
// lay on the revolution that found it, less and more this share of the
// turn (the speed differs a little from turn to turn), to the end of its
// data field: the ID field, the gap and the data mark make this many bytes.
constexpr double kStretchMargin = 0.02;
constexpr std::size_t kSectorOverheadBytes = 100;
// For a sector whose ID no revolution has shown yet: the spaces between the
// IDs shown that are wider than this many sectors, where one more may lie
// (a sector with the gap after it spans about 1.1).
constexpr double kRoomForASector = 1.5;

// The standard PC tracks of 512-byte sectors: the bytes a turn holds at the
// track's data rate and speed, and the sectors formatted in them (1.44 MB,
// 1.2 MB, and 720 KB or 360 KB disks).
struct StandardTrack {
  double bytes;
  int sectors;
};
constexpr std::array<StandardTrack, 3> kStandardTracks{{{12500, 18}, {10417, 15}, {6250, 9}}};
constexpr double kStandardTolerance = 0.1;
constexpr std::uint8_t kStandardSizeCode = 2;

// The sectors of the standard track nearest a turn of `revolutionNs` in
// cells of `cellNs`, or 0 when none is within kStandardTolerance.
int StandardSectors(double revolutionNs, double cellNs, std::uint8_t sizeCode) {
  if (sizeCode != kStandardSizeCode || cellNs <= 0) return 0;
  const double bytes = revolutionNs / (cellNs * kMfmCellsPerByte);
  int sectors = 0;
  double nearest = kStandardTolerance;
  for (const StandardTrack& s : kStandardTracks) {
    const double off = std::fabs(bytes - s.bytes) / s.bytes;
    if (off <= nearest) {
      nearest = off;
      sectors = s.sectors;
    }
  }
  return sectors;
}

// A track whose IDs, spaced as they are, leave this many sectors' room
// without one has lost IDs, rather than having fewer sectors: a whole
// standard track leaves 1.5 to 2, and one of 8 sectors at 250 kbit/s 2.6.
constexpr double kRoomForMissingIds = 2.7;

// The sectors of one track (those of the disk's size code) as a sample
// found them.
struct TrackSample {
  int lowest = 256, highest = -1;
  bool whole = false;  // every ID mark read, records without a gap, and no room for more
};

// What the sectors of size code `sizeCode` in `track` say of its layout.
TrackSample SampleOf(const DecodedTrack& track, std::uint8_t sizeCode) {
  TrackSample sample;
  std::vector<int> records;
  std::vector<std::size_t> marks;
  for (const DecodedSector& s : track.sectors) {
    if (s.id.sizeCode != sizeCode) continue;
    records.push_back(s.id.record);
    marks.push_back(s.idCell);
    sample.lowest = std::min<int>(sample.lowest, s.id.record);
    sample.highest = std::max<int>(sample.highest, s.id.record);
  }
  if (records.size() < 2 || track.idMarks != track.sectors.size()) return sample;
  std::sort(records.begin(), records.end());
  if (std::adjacent_find(records.begin(), records.end()) != records.end() ||
      records.back() - records.front() + 1 != static_cast<int>(records.size())) {
    return sample;
  }
  // The widest space between IDs, around the turn, against their usual spacing.
  std::sort(marks.begin(), marks.end());
  std::vector<std::size_t> spaces;
  for (std::size_t k = 1; k < marks.size(); ++k) spaces.push_back(marks[k] - marks[k - 1]);
  const std::size_t around = track.ownCells + marks.front() - std::min(marks.back(), track.ownCells);
  std::nth_element(spaces.begin(), spaces.begin() + static_cast<std::ptrdiff_t>(spaces.size() / 2), spaces.end());
  const auto pitch = static_cast<double>(spaces[spaces.size() / 2]);
  const auto widest = static_cast<double>(std::max(around, *std::max_element(spaces.begin(), spaces.end())));
  sample.whole = widest < kRoomForMissingIds * pitch;
  return sample;
}

// How cleanly a damaged copy decoded, all its bytes together.
unsigned Clarity(const DecodedSector& s) { return std::accumulate(s.confidence.begin(), s.confidence.end(), 0u); }

}  // namespace

FluxSectorSource::FluxSectorSource(std::unique_ptr<FluxImage> image, bool keepDamaged)
    : image_(std::move(image)), keepDamaged_(keepDamaged) {}

std::unique_ptr<FluxSectorSource> FluxSectorSource::Open(std::unique_ptr<FluxImage> image, const std::string& path,
                                                         bool keepDamaged, std::string* error, int decodingThreads) {
  std::unique_ptr<FluxSectorSource> source(new FluxSectorSource(std::move(image), keepDamaged));
  if (!source->LearnLayout(path, error)) return nullptr;
  int threads = decodingThreads;
  if (threads < 0) threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 0, kMostDecodingThreads);
  if (threads > 0) source->prefetcher_ = std::make_unique<TrackPrefetcher>(*source->image_, source->imageLock_, threads);
  return source;
}

FluxSectorSource::Track& FluxSectorSource::TrackAt(std::uint16_t cylinder, std::uint16_t head) {
  Track& t = tracks_[std::size_t{cylinder} * image_->Heads() + head];
  if (!t.opened) {
    t.opened = true;
    t.revolutions = std::clamp(image_->Revolutions(cylinder, head), 0, kMostRevolutions);
    t.decoded.resize(static_cast<std::size_t>(t.revolutions));
    t.stretches.resize(static_cast<std::size_t>(t.revolutions));
  }
  return t;
}

bool FluxSectorSource::LearnLayout(const std::string& path, std::string* error) {
  const std::uint16_t cylinders = image_->Cylinders();
  const std::uint16_t heads = image_->Heads();
  tracks_.resize(std::size_t{cylinders} * heads);
  std::vector<std::pair<std::uint16_t, std::uint16_t>> present;  // in disk order
  for (std::uint16_t c = 0; c < cylinders; ++c) {
    for (std::uint16_t h = 0; h < heads; ++h) {
      if (TrackAt(c, h).revolutions > 0) present.emplace_back(c, h);
    }
  }
  if (present.empty()) {
    if (error != nullptr) *error = "'" + path + "' holds no track with a whole revolution";
    return false;
  }

  std::map<std::uint8_t, int> sizeCodes;
  std::vector<const DecodedTrack*> found;  // the first revolution of each sampled track with sectors
  std::vector<const Track*> foundTracks;
  int lastWithSectors = -1;
  std::vector<bool> sampled(present.size(), false);
  auto sample = [&](std::size_t k) {
    if (sampled[k]) return;
    sampled[k] = true;
    const auto [cylinder, head] = present[k];
    const Track& t = TrackAt(cylinder, head);
    for (int rev = 0; rev < std::min(kSampledRevolutions, t.revolutions); ++rev) {
      const DecodedTrack* track = Decode(cylinder, head, rev);
      if (track == nullptr || track->sectors.empty()) continue;
      for (const DecodedSector& s : track->sectors) ++sizeCodes[s.id.sizeCode];
      found.push_back(track);
      foundTracks.push_back(&t);
      lastWithSectors = std::max<int>(lastWithSectors, cylinder);
      break;
    }
  };
  // The sampled tracks stay decoded until the layout is learnt.
  keepAll_ = true;
  const std::size_t first = std::min(present.size(), kFirstTracksSampled);
  for (std::size_t k = 0; k < first; ++k) sample(k);
  const std::size_t step = std::max<std::size_t>(1, present.size() / kSampleSpread);
  for (std::size_t k = first; found.empty() && k < present.size(); k += step) sample(k);
  // Not a PC disk only when no track at all holds a sector.
  for (std::size_t k = first; found.empty() && k < present.size(); ++k) sample(k);
  if (found.empty()) {
    if (error != nullptr) {
      *error = "'" + path + "' holds no IBM PC MFM sector that can be read (is it an FM, GCR or Amiga disk?)";
    }
    return false;
  }

  const std::uint8_t sizeCode =
      std::max_element(sizeCodes.begin(), sizeCodes.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  // The disk's first record is the one most tracks begin with (a track
  // numbered otherwise is read by its own); its last, the highest any of
  // those tracks shows.
  std::vector<TrackSample> samples;
  std::map<int, int> firsts;
  for (const DecodedTrack* track : found) {
    samples.push_back(SampleOf(*track, sizeCode));
    if (samples.back().highest >= 0) ++firsts[samples.back().lowest];
  }
  int lowest = std::max_element(firsts.begin(), firsts.end(), [](const auto& a, const auto& b) {
                       return a.second < b.second;
                     })->first;
  int highest = lowest;
  for (const TrackSample& seen : samples) {
    if (seen.lowest == lowest) highest = std::max(highest, seen.highest);
  }
  for (const TrackSample& seen : samples) {
    if (seen.lowest > lowest && seen.lowest <= highest) highest = std::max(highest, seen.highest);  // lost its first
  }
  bool layoutShown = false;         // some track showed its whole layout
  const Track* measured = nullptr;  // the first track numbered as the disk: its speed and data rate
  for (std::size_t k = 0; k < samples.size(); ++k) {
    if (samples[k].lowest != lowest) continue;
    layoutShown = layoutShown || samples[k].whole;
    if (measured == nullptr) measured = foundTracks[k];
  }
  // Damage may hide IDs on every track sampled: the standard layout for the
  // track's rate and speed then says how many sectors there are.
  const int standard = StandardSectors(measured->revolutionNs, measured->nominalCellNs, sizeCode);
  if (!layoutShown && lowest >= 1 && highest <= standard && highest - lowest + 1 < standard) {
    lowest = 1;
    highest = standard;
  }
  firstRecord_ = lowest;
  geometry_.Heads = heads;
  geometry_.SectorsPerTrack = static_cast<std::uint16_t>(highest - lowest + 1);
  geometry_.BytesPerSector = static_cast<std::uint32_t>(SectorBytes(sizeCode));
  sizeCode_ = sizeCode;

  // Drop trailing cylinders with no ID mark on any head: a drive stepped
  // past the formatted tracks.
  std::uint16_t used = cylinders;
  const int fewest = std::max(lastWithSectors + 1, cylinders - kMostUnformattedCylinders);
  while (used > fewest) {
    const std::uint16_t c = static_cast<std::uint16_t>(used - 1);
    bool formatted = false;
    for (std::uint16_t head = 0; head < heads && !formatted; ++head) {
      const DecodedTrack* track = TrackAt(c, head).revolutions > 0 ? Decode(c, head, 0) : nullptr;
      formatted = track != nullptr && track->idMarks > 0;
    }
    if (formatted) break;
    --used;
  }
  geometry_.Cylinders = used;
  expectedSectors_ = geometry_.SectorsPerTrack;
  keepAll_ = false;
  while (kept_.size() > kTracksKept) Forget();
  return true;
}

void FluxSectorSource::Keep(std::size_t track) {
  if (std::find(kept_.begin(), kept_.end(), track) != kept_.end()) return;
  kept_.push_back(track);
  if (kept_.size() > kTracksKept && !keepAll_) Forget();
}

void FluxSectorSource::Forget() {
  Track& oldest = tracks_[kept_.front()];
  kept_.pop_front();
  for (auto& slot : oldest.decoded) slot.reset();
  for (auto& stretches : oldest.stretches) stretches = {};
  oldest.votes.clear();
}

bool FluxSectorSource::Blank(std::uint16_t cylinder, std::uint16_t head) {
  Track& t = TrackAt(cylinder, head);
  if (!t.blank) {
    t.blank = true;
    for (int rev = 0; rev < std::min(kBlankRevolutions, t.revolutions) && *t.blank; ++rev) {
      if (Decode(cylinder, head, rev)->idMarks > 0) t.blank = false;
    }
  }
  return *t.blank;
}

const DecodedTrack* FluxSectorSource::Decode(std::uint16_t cylinder, std::uint16_t head, int revolution) {
  const std::size_t index = std::size_t{cylinder} * image_->Heads() + head;
  Track& t = TrackAt(cylinder, head);
  if (revolution < 0 || revolution >= t.revolutions) return nullptr;
  std::optional<DecodedTrack>& slot = t.decoded[static_cast<std::size_t>(revolution)];
  if (slot) return &*slot;
  if (revolution >= kBlankRevolutions && Blank(cylinder, head)) return nullptr;
  Keep(index);
  ++revolutionsDecoded_;
  if (revolution > 0) ++laterRevolutionsDecoded_;
  std::optional<DecodedRevolution> decoded;
  if (revolution == 0 && prefetcher_) decoded = prefetcher_->Take(cylinder, head);
  if (!decoded) decoded = decoder_.Decode(*image_, imageLock_, cylinder, head, revolution, t.cells, expectedSectors_);
  if (!t.cells) t.cells = decoded->cells;
  if (t.revolutionNs == 0) {
    t.nominalCellNs = decoded->nominalCellNs;
    t.revolutionNs = decoded->revolutionNs;
  }
  slot = std::move(decoded->track);
  for (const DecodedSector& sector : slot->sectors) {
    if (slot->ownCells > 0) {
      t.places.emplace(sector.id.record,
                       static_cast<double>(sector.idCell) / static_cast<double>(slot->ownCells));
    }
  }
  if (revolution == 0 && prefetcher_) AskAhead(cylinder, head);
  return &*slot;
}

std::vector<RevolutionStretch> FluxSectorSource::WhereToLook(const Track& t, std::uint8_t record) const {
  // A sector's share of the turn: its ID field, gap, data mark and data.
  const double sector = static_cast<double>((SectorBytes(sizeCode_) + kSectorOverheadBytes) * kMfmCellsPerByte) /
                        std::max(1.0, t.revolutionNs / t.nominalCellNs);
  if (const auto place = t.places.find(record); place != t.places.end()) {
    return {{place->second - kStretchMargin, place->second + sector + kStretchMargin}};
  }
  // Where no ID has been seen, with room for a sector: from the end of one
  // sector found to the ID of the next, around the turn.
  std::vector<double> ids;
  for (const auto& [number, place] : t.places) ids.push_back(place);
  std::sort(ids.begin(), ids.end());
  std::vector<RevolutionStretch> room;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const double next = k + 1 < ids.size() ? ids[k + 1] : ids.front() + 1;
    if (next - ids[k] > kRoomForASector * sector) room.push_back({ids[k] + sector - kStretchMargin, next + kStretchMargin});
  }
  return room;
}

const DecodedSector* FluxSectorSource::Reading(std::uint16_t cylinder, std::uint16_t head, int revolution,
                                               std::uint8_t record) {
  Track& t = TrackAt(cylinder, head);
  if (revolution < 0 || revolution >= t.revolutions) return nullptr;
  const bool turnMeasured = t.revolutionNs > 0 && t.nominalCellNs > 0;
  if (revolution == 0 || t.decoded[static_cast<std::size_t>(revolution)] || t.places.empty() || !turnMeasured) {
    return Find(cylinder, head, revolution, record);
  }
  // Where the sectors lie is known: only the stretch where this one lies,
  // or may lie, is decoded.
  Track::Stretches& looked = t.stretches[static_cast<std::size_t>(revolution)];
  auto it = looked.readings.find(record);
  if (it == looked.readings.end()) {
    const std::vector<RevolutionStretch> where = WhereToLook(t, record);
    double share = 0;
    for (const RevolutionStretch& stretch : where) share += (stretch.to - stretch.from) * (stretch.from < 0 ? 2 : 1);
    if (looked.share + share >= 1) return Find(cylinder, head, revolution, record);
    looked.share += share;
    std::optional<DecodedSector> found;
    if (!where.empty()) {
      Keep(std::size_t{cylinder} * image_->Heads() + head);
      ++stretchesDecoded_;
      const DecodedTrack stretch =
          decoder_.DecodeStretches(*image_, imageLock_, cylinder, head, revolution, t.cells, where, record);
      for (const DecodedSector& s : stretch.sectors) {
        if (s.id.record == record && (!found || (s.crcOk && !found->crcOk) || (s.hasData && !found->hasData))) {
          found = s;
        }
      }
    }
    it = looked.readings.emplace(record, std::move(found)).first;
  }
  return it->second ? &*it->second : nullptr;
}

void FluxSectorSource::AskAhead(std::uint16_t cylinder, std::uint16_t head) {
  // The tracks after this one as a scan reads them: each head's cylinders
  // in turn.
  const std::uint16_t cylinders = geometry_.Cylinders;
  int asked = 0;
  for (std::size_t k = std::size_t{head} * cylinders + cylinder + 1;
       k < std::size_t{geometry_.Heads} * cylinders && asked < 2 * prefetcher_->Threads(); ++k) {
    const auto c = static_cast<std::uint16_t>(k % cylinders), h = static_cast<std::uint16_t>(k / cylinders);
    Track& next = TrackAt(c, h);
    if (next.revolutions == 0 || next.decoded[0]) continue;
    ++asked;
    prefetcher_->Ask(c, h, next.cells, expectedSectors_);
  }
}

int FluxSectorSource::FirstRecord(std::uint16_t cylinder, std::uint16_t head) {
  Track& t = TrackAt(cylinder, head);
  if (!t.firstRecord) {
    t.firstRecord = firstRecord_;
    const DecodedTrack* track = Decode(cylinder, head, 0);
    if (track != nullptr && !track->sectors.empty()) {
      int lowest = 255;
      bool inside = false;
      for (const DecodedSector& s : track->sectors) {
        lowest = std::min<int>(lowest, s.id.record);
        inside = inside || (s.id.record >= firstRecord_ && s.id.record < firstRecord_ + geometry_.SectorsPerTrack);
      }
      if (!inside) t.firstRecord = lowest;
    }
  }
  return *t.firstRecord;
}

const DecodedSector* FluxSectorSource::Find(std::uint16_t cylinder, std::uint16_t head, int revolution,
                                            std::uint8_t record) {
  const DecodedTrack* track = Decode(cylinder, head, revolution);
  if (track == nullptr) return nullptr;
  const DecodedSector* best = nullptr;
  for (const DecodedSector& s : track->sectors) {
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
    const DecodedSector* s = Reading(cylinder, head, rev, record);
    if (s == nullptr || !s->hasData) continue;
    if (s->crcOk) {
      // A clean copy on a revolution the attempts did not reach.
      VoteResult clean;
      clean.bytes = s->bytes;
      clean.mark = s->dataMark;
      clean.crcOk = true;
      return &t.votes.emplace(record, std::move(clean)).first->second;
    }
    copies.push_back(FieldCopy{s->bytes, s->confidence, s->dataMark});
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
  const Track& t = TrackAt(cylinder, head);
  if (t.revolutions == 0) return SectorStatus::kNoData;
  const int recordNumber = FirstRecord(cylinder, head) + sector;
  if (recordNumber > 255) return SectorStatus::kNoData;
  const auto record = static_cast<std::uint8_t>(recordNumber);

  // This attempt's share of the revolutions; an attempt past the last
  // revolution recorded begins again from the first.
  int start = std::max(0, attempt);
  if (start >= t.revolutions) start %= t.revolutions;
  const DecodedSector* damaged = nullptr;
  for (int rev = start; rev < t.revolutions; rev += kReadAttempts) {
    const DecodedSector* copy = Reading(cylinder, head, rev, record);
    if (copy == nullptr) continue;
    if (copy->crcOk) {
      CopyOut(copy->Data(), out);
      return SectorStatus::kGood;
    }
    if (copy->hasData && (damaged == nullptr || Clarity(*copy) > Clarity(*damaged))) damaged = copy;
  }
  if (!keepDamaged_) {
    if (damaged == nullptr) return SectorStatus::kNoData;
    CopyOut(damaged->Data(), out);
    return SectorStatus::kCrcError;
  }
  const VoteResult* vote = Vote(cylinder, head, record);
  if (vote == nullptr) return SectorStatus::kNoData;
  const std::span<const std::uint8_t> field = vote->bytes;
  CopyOut(field.first(field.size() - std::min<std::size_t>(2, field.size())), out);  // without the CRC bytes
  return vote->crcOk ? SectorStatus::kGood : SectorStatus::kCrcError;
}
