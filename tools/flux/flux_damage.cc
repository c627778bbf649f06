/*
 * Picks which sectors of a disk are damaged and how, then applies that choice to one track's bytes
 * for one revolution. PlanDamage comes first and fixes the sectors, byte offsets and bit masks in
 * a DamageMap; DamagedBytes looks each laid-out sector up in that map. Weak bits are still tossed
 * for on each revolution, so the order in which revolutions are read from one FixedRandom shapes
 * the result.
 */
#include "media/flux/mfm_track_decoder.h"
#include "tools/flux/flux_damage.h"

#include <algorithm>

namespace {

// Bits flipped per misreading revolution, weak bits and bad bytes per sector.
constexpr int kMaxFlipsPerRevolution = 3;
constexpr int kMaxWeakBits = 2;
constexpr int kMaxBadBytes = 4;

std::uint8_t OneBit(FixedRandom& random) { return static_cast<std::uint8_t>(1u << random.Below(8)); }

}  // namespace

const char* DamageName(DamageKind kind) {
  switch (kind) {
    case DamageKind::kFlippedBits: return "flipped";
    case DamageKind::kWeakBits: return "weak";
    case DamageKind::kBadEverywhere: return "bad";
    case DamageKind::kMissing: return "missing";
  }
  return "?";
}

// Shuffles a copy of the candidates and deals sectors from its front, one kind after another. When
// they run out the later kinds get fewer: 10 candidates with counts 6, 6, 2 and 1 give 6 flipped,
// 4 weak and none bad or missing. The mask below needs 1 to 31 revolutions, and sectorBytes must
// exceed kMaxBadBytes.
DamageMap PlanDamage(const std::vector<SectorKey>& candidates, const DamageCounts& counts, int revolutions,
                     std::size_t sectorBytes, FixedRandom& random) {
  std::vector<SectorKey> pool = candidates;
  for (std::size_t i = pool.size(); i > 1; --i) std::swap(pool[i - 1], pool[random.Below(i)]);
  DamageMap plan;
  std::size_t next = 0;
  auto take = [&](int count, DamageKind kind) {
    for (int k = 0; k < count && next < pool.size(); ++k) {
      SectorDamage d;
      d.kind = kind;
      switch (kind) {
        case DamageKind::kFlippedBits: {
          // With 3 revolutions all is 7 and the mask is 1 to 7, so at least one revolution is
          // chosen; 5 means revolutions 0 and 2.
          const std::uint32_t all = (1u << revolutions) - 1;
          d.revolutions = static_cast<std::uint32_t>(1 + random.Below(all));
          for (int r = 0; r < revolutions; ++r) {
            if ((d.revolutions >> r & 1u) == 0) continue;
            const int n = 1 + static_cast<int>(random.Below(kMaxFlipsPerRevolution));
            for (int f = 0; f < n; ++f) d.flips[r].push_back({random.Below(sectorBytes), OneBit(random)});
          }
          break;
        }
        case DamageKind::kWeakBits: {
          const int n = 1 + static_cast<int>(random.Below(kMaxWeakBits));
          for (int f = 0; f < n; ++f) d.bits.push_back({random.Below(sectorBytes), OneBit(random)});
          break;
        }
        case DamageKind::kBadEverywhere: {
          const int n = 1 + static_cast<int>(random.Below(kMaxBadBytes));
          // Leaves room for the longest run: in 512 bytes it starts at 507 at most, so four bytes
          // end at 510.
          const std::size_t at = random.Below(sectorBytes - kMaxBadBytes);
          for (int f = 0; f < n; ++f) {
            // A mask of 0 would leave the byte right, hence 1 to 255.
            d.bits.push_back({at + static_cast<std::size_t>(f), static_cast<std::uint8_t>(1 + random.Below(255))});
          }
          break;
        }
        case DamageKind::kMissing:
          break;
      }
      plan[pool[next++]] = std::move(d);
    }
  };
  take(counts.flipped, DamageKind::kFlippedBits);
  take(counts.weak, DamageKind::kWeakBits);
  take(counts.bad, DamageKind::kBadEverywhere);
  take(counts.missing, DamageKind::kMissing);
  return plan;
}

std::vector<TrackByte> DamagedBytes(const LaidOutTrack& track, std::uint16_t cylinder, std::uint16_t head,
                                    const DamageMap& damage, int revolution, FixedRandom& random,
                                    std::vector<bool>& weakCells) {
  std::vector<TrackByte> bytes = track.bytes;
  weakCells.assign(bytes.size() * kMfmCellsPerByte, false);
  for (const SectorPlace& place : track.sectors) {
    const auto it = damage.find({cylinder, head, place.record});
    if (it == damage.end()) continue;
    const SectorDamage& d = it->second;
    switch (d.kind) {
      case DamageKind::kFlippedBits:
        if (auto f = d.flips.find(revolution); f != d.flips.end()) {
          for (const auto& [at, mask] : f->second) bytes[place.data + at].value ^= mask;
        }
        break;
      case DamageKind::kWeakBits:
        for (const auto& [at, mask] : d.bits) {
          if (random.Below(2) != 0) bytes[place.data + at].value ^= mask;
          // The bit's clock cell, its data cell and the next clock cell.
          for (int bit = 0; bit < 8; ++bit) {
            if ((mask >> (7 - bit) & 1) == 0) continue;
            // The clocks on both sides are weak too, since MFM sets a clock from the data bits
            // around it. Mask 0x01 gives bit 7 and cells 14 to 16, the last being the next byte's
            // first clock; after the track's last byte there is none, hence the bound.
            const std::size_t first = (place.data + at) * kMfmCellsPerByte + static_cast<std::size_t>(2 * bit);
            for (std::size_t k = first; k < first + 3 && k < weakCells.size(); ++k) weakCells[k] = true;
          }
        }
        break;
      case DamageKind::kBadEverywhere:
        for (const auto& [at, mask] : d.bits) bytes[place.data + at].value ^= mask;
        break;
      case DamageKind::kMissing:
        // The sync is gone: the bytes read as ordinary A1s, which no
        // controller takes for a mark.
        for (std::size_t k = 0; k < 3; ++k) bytes[place.idSync + k].sync = false;
        break;
    }
  }
  return bytes;
}
