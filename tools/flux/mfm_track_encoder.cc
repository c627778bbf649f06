/*
 * Builds a track first as bytes, then as MFM cells. LayOutTrack appends gaps, marks and sectors in
 * physical order, notes where each sector's fields start, and leaves zeros for the CRCs until
 * WriteCrcs fills them in from those places. EncodeMfm needs only the bytes and their sync flags.
 * A byte changed after the layout no longer agrees with its CRC unless WriteCrcs runs again.
 */
#include "tools/flux/mfm_track_encoder.h"

#include <algorithm>
#include <array>

#include "media/flux/crc16.h"

namespace {

constexpr std::uint8_t kGapByte = 0x4E;
constexpr std::uint8_t kIndexSync = 0xC2;
constexpr std::uint8_t kSync = 0xA1;
constexpr std::uint8_t kIndexMark = 0xFC;
constexpr std::uint8_t kIdMark = 0xFE;
constexpr std::uint8_t kDataMark = 0xFB;
constexpr std::size_t kGap4a = 80, kGap1 = 50, kGap2 = 22, kSyncZeros = 12;
// The clock cell left out of A1 (before data bit 5) and of C2 (before bit 4).
constexpr int kMissingClockA1 = 5;
constexpr int kMissingClockC2 = 4;

void Put(std::vector<TrackByte>& out, std::uint8_t value, std::size_t count = 1, bool sync = false) {
  out.insert(out.end(), count, TrackByte{value, sync});
}

}  // namespace

LaidOutTrack LayOutTrack(std::uint8_t cylinder, std::uint8_t head, std::span<const std::uint8_t> data,
                         const TrackFormat& format) {
  LaidOutTrack track;
  auto& b = track.bytes;
  Put(b, kGapByte, kGap4a);
  Put(b, 0x00, kSyncZeros);
  Put(b, kIndexSync, 3, true);
  Put(b, kIndexMark);
  Put(b, kGapByte, kGap1);
  // Physical order of records under the interleave.
  std::vector<int> order(format.sectors, -1);
  std::size_t slot = 0;
  // With 18 sectors and interleave 2, records 1 to 9 take slots 0, 2, up to 16; record 10 wraps
  // round to slot 0, finds it taken and moves on to 1. There are as many slots as records, so the
  // search always ends.
  for (int r = 0; r < format.sectors; ++r) {
    while (order[slot] != -1) slot = (slot + 1) % format.sectors;
    order[slot] = r;
    slot = (slot + std::max<std::size_t>(1, format.interleave)) % format.sectors;
  }
  const std::size_t size = std::size_t{128} << format.sizeCode;
  track.sectors.resize(format.sectors);
  for (int r : order) {
    // Filed by record, although the loop runs in physical order.
    SectorPlace& place = track.sectors[static_cast<std::size_t>(r)];
    place.record = static_cast<std::uint8_t>(r + 1);
    Put(b, 0x00, kSyncZeros);
    place.idSync = b.size();
    Put(b, kSync, 3, true);
    Put(b, kIdMark);
    Put(b, cylinder);
    Put(b, head);
    Put(b, place.record);
    Put(b, format.sizeCode);
    Put(b, 0, 2);  // CRC
    Put(b, kGapByte, kGap2);
    Put(b, 0x00, kSyncZeros);
    place.dataSync = b.size();
    Put(b, kSync, 3, true);
    Put(b, kDataMark);
    place.data = b.size();
    place.dataBytes = size;
    for (std::size_t i = 0; i < size; ++i) {
      const std::size_t at = static_cast<std::size_t>(r) * size + i;
      Put(b, at < data.size() ? data[at] : 0);
    }
    Put(b, 0, 2);  // CRC
    Put(b, kGapByte, format.gap3);
  }
  // The closing gap; a layout already longer than trackBytes is not cut.
  if (b.size() < format.trackBytes) Put(b, kGapByte, format.trackBytes - b.size());
  WriteCrcs(track);
  return track;
}

void WriteCrcs(LaidOutTrack& track) {
  auto& b = track.bytes;
  auto crcOver = [&](std::size_t from, std::size_t count) {
    std::vector<std::uint8_t> field(count);
    for (std::size_t i = 0; i < count; ++i) field[i] = b[from + i].value;
    const std::uint16_t crc = Crc16Ccitt(field);
    b[from + count].value = static_cast<std::uint8_t>(crc >> 8);
    b[from + count + 1].value = static_cast<std::uint8_t>(crc);
  };
  for (const SectorPlace& s : track.sectors) {
    crcOver(s.idSync, 8);                     // A1 A1 A1 FE C H R N
    crcOver(s.dataSync, 4 + s.dataBytes);     // A1 A1 A1 FB data
  }
}

std::vector<std::uint8_t> EncodeMfm(std::span<const TrackByte> bytes) {
  std::vector<std::uint8_t> cells;
  cells.reserve(bytes.size() * 16);
  // Carried across byte borders, since a clock depends on the data bit before it, whichever byte
  // holds that.
  unsigned previous = 0;
  for (const TrackByte& tb : bytes) {
    // -1 matches no bit, so ordinary bytes keep all their clocks. A sync A1 loses the one before
    // bit 5 and becomes the cells 0x4489 instead of 0x44A9.
    const int missing = !tb.sync ? -1 : tb.value == kIndexSync ? kMissingClockC2 : kMissingClockA1;
    for (int bit = 0; bit < 8; ++bit) {
      const unsigned data = (tb.value >> (7 - bit)) & 1u;
      const unsigned clock = (previous == 0 && data == 0 && bit != missing) ? 1u : 0u;
      cells.push_back(static_cast<std::uint8_t>(clock));
      cells.push_back(static_cast<std::uint8_t>(data));
      previous = data;
    }
  }
  return cells;
}
