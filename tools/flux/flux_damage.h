// The damage a generated flux image carries, sector by sector, and how it
// shows on each revolution: bits misread on some revolutions only, weak
// bits that read differently on every revolution, data that is wrong on
// every revolution (so its CRC always fails), and sectors whose ID field is
// gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "media/fixed_random.h"
#include "tools/flux/mfm_track_encoder.h"

enum class DamageKind : std::uint8_t {
  kFlippedBits,  // each revolution in `revolutions` misreads a few bits of its own
  kWeakBits,     // `bits` read at random on every revolution, with poor timing
  kBadEverywhere,  // `bits` are wrong on every revolution: the CRC never passes
  kMissing,      // the ID field's sync is gone: no revolution finds the sector
};

const char* DamageName(DamageKind kind);

struct SectorDamage {
  DamageKind kind = DamageKind::kFlippedBits;
  // Data byte and the bits of it concerned (kWeakBits, kBadEverywhere).
  std::vector<std::pair<std::size_t, std::uint8_t>> bits;
  // kFlippedBits: bit r set when revolution r misreads; and the bits each of
  // those revolutions gets wrong.
  std::uint32_t revolutions = 0;
  std::map<int, std::vector<std::pair<std::size_t, std::uint8_t>>> flips;
};

// Sectors by (cylinder, head, record).
using SectorKey = std::tuple<std::uint16_t, std::uint16_t, std::uint8_t>;
using DamageMap = std::map<SectorKey, SectorDamage>;

struct DamageCounts {
  int flipped = 0, weak = 0, bad = 0, missing = 0;
};

// Chooses `counts` sectors among `candidates` (each once at most) and how
// each is damaged, for images of `revolutions` revolutions and sectors of
// `sectorBytes` bytes.
DamageMap PlanDamage(const std::vector<SectorKey>& candidates, const DamageCounts& counts, int revolutions,
                     std::size_t sectorBytes, FixedRandom& random);

// Applies `damage` as revolution `revolution` reads it to a copy of the
// laid-out `track` bytes (of cylinder, head). Sets `weakCells` (one flag a
// cell, 16 a byte) on the cells of weak bits, whose timing is poor.
std::vector<TrackByte> DamagedBytes(const LaidOutTrack& track, std::uint16_t cylinder, std::uint16_t head,
                                    const DamageMap& damage, int revolution, FixedRandom& random,
                                    std::vector<bool>& weakCells);
