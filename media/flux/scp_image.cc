#include "media/flux/scp_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "media/flux/byte_order.h"

namespace {

#pragma pack(push, 1)
// The file header, little-endian.
struct ScpHeader {
  char signature[3];  // "SCP"
  std::uint8_t version;
  std::uint8_t diskType;
  std::uint8_t revolutions;
  std::uint8_t startTrack;
  std::uint8_t endTrack;
  std::uint8_t flags;
  std::uint8_t cellWidth;  // 0 or 16: 16-bit cells
  std::uint8_t heads;      // 0 both, 1 side 0 only, 2 side 1 only
  std::uint8_t resolution;  // ticks of 25 ns * (resolution + 1)
  std::uint32_t checksum;  // sum of the bytes from 0x10 to the end (not checked: see ScpImage::Open)
};
// One revolution's entry in a track header ("TRK", track number, entries).
struct ScpRevolutionEntry {
  std::uint32_t indexTicks;
  std::uint32_t fluxCount;
  std::uint32_t dataOffset;  // from the start of the track header
};
#pragma pack(pop)
static_assert(sizeof(ScpHeader) == 16);
static_assert(sizeof(ScpRevolutionEntry) == 12);
// The structs are filled by copying the file's bytes.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint8_t kFlagIndexCued = 0x01;
constexpr std::uint8_t kFlagExtended = 0x40;
constexpr std::uint64_t kTrackTable = 0x10;
constexpr std::uint64_t kExtendedTrackTable = 0x80;
constexpr std::size_t kTrackEntries = 168;
constexpr double kBaseTickNs = 25;
constexpr std::size_t kTrackHeaderHead = 4;

std::string Named(const std::string& path, const std::string& what) { return "'" + path + "' " + what; }

}  // namespace

// What the file header says, checked.
struct ScpImage::HeaderFacts {
  std::uint8_t revolutions = 0;
  bool indexCued = false;
  std::uint8_t sides = 0;        // 0 both, 1 side 0 only, 2 side 1 only
  double tickNs = kBaseTickNs;
  std::uint64_t tableAt = kTrackTable;
};

std::string ScpImage::ReadHeader(ByteSource& file, HeaderFacts& facts) {
  std::array<std::uint8_t, sizeof(ScpHeader)> head{};
  if (!file.ReadAt(0, head)) return "is too short to be an SCP image";
  ScpHeader header;
  std::memcpy(&header, head.data(), sizeof header);
  if (std::memcmp(header.signature, "SCP", 3) != 0) return "is not an SCP image";
  if (header.revolutions == 0) return "is an SCP image with no revolutions";
  if (header.cellWidth != 0 && header.cellWidth != 16) {
    return "is an SCP image of " + std::to_string(header.cellWidth) + "-bit cells, which cannot be read";
  }
  if (header.heads > 2) return "is a corrupt SCP image (bad head count)";
  facts.revolutions = header.revolutions;
  // An image of one revolution is cued to the index whatever its flags say.
  facts.indexCued = (header.flags & kFlagIndexCued) != 0 || header.revolutions == 1;
  facts.sides = header.heads;
  facts.tickNs = kBaseTickNs * (header.resolution + 1);
  facts.tableAt = (header.flags & kFlagExtended) != 0 ? kExtendedTrackTable : kTrackTable;
  return {};
}

namespace {

// Reads the track table at `tableAt`. Some tools write a shorter table: it
// ends where the first track header begins. Empty on success.
std::string ReadTrackTable(ByteSource& file, std::uint64_t tableAt, std::vector<std::uint32_t>& offsets) {
  std::vector<std::uint8_t> table(kTrackEntries * 4);
  if (!file.ReadAt(tableAt, table)) return "is a truncated SCP image (no track table)";
  offsets.resize(kTrackEntries);
  for (std::size_t t = 0; t < kTrackEntries; ++t) offsets[t] = Le32(table, t * 4);
  std::size_t entries = kTrackEntries;
  for (std::uint32_t off : offsets) {
    if (off != 0 && off < tableAt + table.size()) {
      if (off < tableAt) return "is a corrupt SCP image (a track offset points into the header)";
      entries = std::min(entries, static_cast<std::size_t>((off - tableAt) / 4));
    }
  }
  offsets.resize(entries);
  return {};
}

}  // namespace

std::string ScpImage::ReadTrack(std::size_t number, std::uint32_t offset, const HeaderFacts& facts,
                                std::uint64_t& declared, Track& track) {
  ByteSource& file = *bytes_;
  const std::string which = "track " + std::to_string(number);
  std::vector<std::uint8_t> header(kTrackHeaderHead + std::size_t{facts.revolutions} * sizeof(ScpRevolutionEntry));
  if (!file.ReadAt(offset, header)) return "is a truncated SCP image (" + which + " is cut off)";
  if (std::memcmp(header.data(), "TRK", 3) != 0 || header[3] != number) {
    return "is a corrupt SCP image (" + which + " has no track header)";
  }
  track.clear();
  for (std::size_t r = 0; r < facts.revolutions; ++r) {
    ScpRevolutionEntry entry;
    std::memcpy(&entry, header.data() + kTrackHeaderHead + r * sizeof entry, sizeof entry);
    Revolution rev;
    rev.fluxCount = entry.fluxCount;
    rev.dataOffset = std::uint64_t{offset} + entry.dataOffset;
    const std::string where = which + " revolution " + std::to_string(r);
    if (rev.fluxCount > kMostFluxPerRevolution) {
      return "is a corrupt SCP image (" + where + " holds " + std::to_string(rev.fluxCount) +
             " flux values; a revolution holds at most " + std::to_string(kMostFluxPerRevolution) + ")";
    }
    if (rev.dataOffset > file.Size() || std::uint64_t{rev.fluxCount} * 2 > file.Size() - rev.dataOffset) {
      return "is a truncated SCP image (" + where + " is cut off)";
    }
    declared += rev.fluxCount;
    track.push_back(rev);
  }
  // Old tools leave empty revolutions at the end; an image not cued to
  // the index begins with a part revolution.
  while (!track.empty() && track.back().fluxCount == 0) track.pop_back();
  if (!facts.indexCued && track.size() > 1) track.erase(track.begin());
  return {};
}

void ScpImage::PlaceTracks(std::vector<Track> byNumber, std::uint8_t sides) {
  // A single-sided image numbers its tracks cylinder * 2 + head, except
  // that some tools number them 0, 1, 2... (both parities then hold tracks).
  std::array<bool, 2> parities{};
  for (std::size_t t = 0; t < byNumber.size(); ++t) parities[t % 2] = parities[t % 2] || !byNumber[t].empty();
  const bool consecutive = sides != 0 && parities[0] && parities[1];
  tracks_.clear();
  for (std::size_t t = 0; t < byNumber.size(); ++t) {
    if (byNumber[t].empty()) continue;
    const std::size_t cylinder = consecutive ? t : t / 2;
    const std::size_t headNumber = consecutive ? std::size_t{sides} - 1 : t % 2;
    const std::size_t slot = cylinder * 2 + headNumber;
    if (tracks_.size() <= slot) tracks_.resize(slot + 1);
    tracks_[slot] = std::move(byNumber[t]);
    cylinders_ = static_cast<std::uint16_t>(std::max<std::size_t>(cylinders_, cylinder + 1));
    if (headNumber == 1) heads_ = 2;
  }
}

std::unique_ptr<ScpImage> ScpImage::Open(std::unique_ptr<ByteSource> bytes, const std::string& path,
                                         std::string* error, std::string* /*warning*/) {
  auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = Named(path, what);
    return nullptr;
  };
  HeaderFacts facts;
  if (std::string wrong = ReadHeader(*bytes, facts); !wrong.empty()) return fail(wrong);
  std::vector<std::uint32_t> offsets;
  if (std::string wrong = ReadTrackTable(*bytes, facts.tableAt, offsets); !wrong.empty()) return fail(wrong);

  std::unique_ptr<ScpImage> image(new ScpImage(std::move(bytes)));
  image->tickNs_ = facts.tickNs;
  std::vector<Track> byNumber(offsets.size());
  std::uint64_t declared = 0;  // flux values of every revolution, each two bytes of the file
  for (std::size_t t = 0; t < offsets.size(); ++t) {
    if (offsets[t] == 0) continue;
    if (std::string wrong = image->ReadTrack(t, offsets[t], facts, declared, byNumber[t]); !wrong.empty()) {
      return fail(wrong);
    }
  }
  // The revolutions of a real image lie one after another; flux counted
  // twice over would cost time for nothing.
  if (declared * 2 > image->bytes_->Size()) return fail("is a corrupt SCP image (its revolutions overlap)");
  image->PlaceTracks(std::move(byNumber), facts.sides);
  if (image->cylinders_ == 0) return fail("is an SCP image with no tracks");
  return image;
}

const ScpImage::Track* ScpImage::TrackAt(std::uint16_t cylinder, std::uint16_t head) const {
  const std::size_t slot = std::size_t{cylinder} * 2 + head;
  if (head > 1 || slot >= tracks_.size() || tracks_[slot].empty()) return nullptr;
  return &tracks_[slot];
}

int ScpImage::Revolutions(std::uint16_t cylinder, std::uint16_t head) const {
  const Track* track = TrackAt(cylinder, head);
  return track == nullptr ? 0 : static_cast<int>(track->size());
}

bool ScpImage::ReadFlux(const Revolution& rev, std::size_t count, std::vector<std::uint32_t>& flux) {
  raw_.resize(count * 2);
  if (!bytes_->ReadAt(rev.dataOffset, raw_)) return false;
  const std::size_t base = flux.size();
  flux.resize(base + count);
  std::uint32_t* out = flux.data() + base;
  std::size_t n = 0;
  std::uint32_t carry = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t v = Be16(raw_, i * 2);
    if (v == 0) {
      carry += 0x10000;  // no transition for 65,536 ticks: add them to the next one
      continue;
    }
    out[n++] = carry + v;
    carry = 0;
  }
  flux.resize(base + n);
  return true;
}

bool ScpImage::ReadRevolution(std::uint16_t cylinder, std::uint16_t head, int revolution, double followNs,
                              TrackRevolution& out) {
  const Track* track = TrackAt(cylinder, head);
  if (track == nullptr || revolution < 0 || static_cast<std::size_t>(revolution) >= track->size()) return false;
  out.kind = TrackRevolution::Kind::kFlux;
  out.tickNs = tickNs_;
  out.flux.clear();
  const auto r = static_cast<std::size_t>(revolution);
  if (!ReadFlux((*track)[r], (*track)[r].fluxCount, out.flux)) return false;
  out.own = out.flux.size();
  if (r + 1 < track->size() && followNs > 0) {
    // Transitions are rarely closer than a microsecond: this many cover followNs.
    const Revolution& next = (*track)[r + 1];
    const auto wanted = static_cast<std::size_t>(followNs / std::max(tickNs_, 1000.0)) + 1;
    if (!ReadFlux(next, std::min<std::size_t>(next.fluxCount, wanted), out.flux)) out.flux.resize(out.own);
    double ns = 0;
    std::size_t end = out.own;
    while (end < out.flux.size() && ns < followNs) ns += out.flux[end++] * tickNs_;
    out.flux.resize(end);
  }
  return true;
}
