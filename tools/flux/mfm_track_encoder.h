// Lays out one IBM PC MFM track (index gap and mark, then per sector: sync,
// ID field, gap, sync, data field, gap) and encodes it into bit cells, the
// way a floppy controller formats and writes a track.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One byte of a track before encoding: a value and whether it is a sync
// byte written with one clock cell left out (A1 or C2).
struct TrackByte {
  std::uint8_t value = 0x4E;
  bool sync = false;
};

// Where a sector's fields lie among the track's bytes.
struct SectorPlace {
  std::uint8_t record = 0;
  std::size_t idSync = 0;     // the first of the ID field's three A1 bytes
  std::size_t dataSync = 0;   // the first of the data field's three A1 bytes
  std::size_t data = 0;       // the first data byte
  std::size_t dataBytes = 0;  // data bytes, without the CRC
};

struct TrackFormat {
  std::uint16_t sectors = 18;
  std::uint8_t sizeCode = 2;     // 512 bytes
  std::uint8_t gap3 = 84;
  std::uint8_t interleave = 1;   // 2: records 1, 10, 2, 11, ...
  std::size_t trackBytes = 12500;  // a 200 ms turn at 500 kbit/s
};

struct LaidOutTrack {
  std::vector<TrackByte> bytes;
  std::vector<SectorPlace> sectors;  // in record order
};

// Lays out track (cylinder, head) holding `data` (sectors * size bytes,
// record 1 first) with `format`.
LaidOutTrack LayOutTrack(std::uint8_t cylinder, std::uint8_t head, std::span<const std::uint8_t> data,
                         const TrackFormat& format);

// Sets the CRC bytes of every ID and data field of `track` from the bytes
// before them (LayOutTrack does; damage done later leaves them as they were).
void WriteCrcs(LaidOutTrack& track);

// Encodes bytes into MFM cells (1 where a transition is written).
std::vector<std::uint8_t> EncodeMfm(std::span<const TrackByte> bytes);
