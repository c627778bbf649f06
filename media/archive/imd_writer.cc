/*
 * Builds an ImageDisk file in memory, in one pass over the tracks. Each track is measured first,
 * because its header must state the recording mode and sector size before any sector appears; then
 * come the sector map, a table of sizes if needed, and one record per sector in the order given.
 */
#include "media/archive/imd_writer.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kSizeTable = 0xFF;
constexpr std::uint8_t kMfm250 = 5;  // recording mode: 250 kbps MFM (double density)
constexpr std::uint8_t kMfm500 = 3;  // 500 kbps MFM (high density)
constexpr std::size_t kLargestDoubleDensityTrack = 6400;

// Empty data is not alike: there would be no byte to stand for it.
bool AllAlike(const std::vector<std::uint8_t>& data) {
  return !data.empty() && std::all_of(data.begin(), data.end(), [&](std::uint8_t b) { return b == data[0]; });
}

// Gives 2 for 512 and 6 for 8192; -1, as for 300, sends the caller to the table of sizes.
int SizeCode(std::size_t size) {
  for (int code = 0; code <= 6; ++code) {
    if (std::size_t{128} << code == size) return code;
  }
  return -1;
}

// Compression adds 1 to an odd base, so compressed types are even, which WriteImd relies on. A
// damaged, deleted sector of equal bytes gets 1 + 4 + 2 + 1 = 8.
std::uint8_t RecordType(const SectorToWrite& s) {
  if (s.status == SectorStatus::kNoData) return 0;
  const int damaged = s.status == SectorStatus::kCrcError ? 4 : 0;
  const int deleted = s.deletedMark ? 2 : 0;
  const int compressed = AllAlike(s.data) ? 1 : 0;
  return static_cast<std::uint8_t>(1 + damaged + deleted + compressed);
}

}  // namespace

std::vector<std::uint8_t> WriteImd(const DiskToWrite& disk, const std::string& comment, const std::string& date) {
  const std::string header = "IMD 1.18: " + date + "\r\n" + comment;
  std::vector<std::uint8_t> out(header.begin(), header.end());
  out.push_back(0x1A);
  for (const TrackToWrite& track : disk) {
    std::size_t trackBytes = 0;
    bool oneSize = true;
    for (const SectorToWrite& s : track.sectors) {
      trackBytes += s.data.size();
      oneSize = oneSize && s.data.size() == track.sectors.front().data.size();
    }
    // An empty track has no first sector to measure and gets code 2.
    const int code = track.sectors.empty() ? 2 : SizeCode(track.sectors.front().data.size());
    const bool table = !oneSize || code < 0;
    // Nine sectors of 512 bytes make 4608 and stay at 250 kbps; eighteen make 9216 and take 500.
    out.push_back(trackBytes > kLargestDoubleDensityTrack ? kMfm500 : kMfm250);
    out.push_back(track.cylinder);
    out.push_back(track.head);
    out.push_back(static_cast<std::uint8_t>(track.sectors.size()));
    out.push_back(table ? kSizeTable : static_cast<std::uint8_t>(code));
    for (const SectorToWrite& s : track.sectors) out.push_back(s.id);
    if (table) {
      for (const SectorToWrite& s : track.sectors) {
        // Low byte first: 512 goes out as 0x00, 0x02.
        out.push_back(static_cast<std::uint8_t>(s.data.size()));
        out.push_back(static_cast<std::uint8_t>(s.data.size() >> 8));
      }
    }
    for (const SectorToWrite& s : track.sectors) {
      const std::uint8_t type = RecordType(s);
      out.push_back(type);
      if (type == 0) continue;
      if (type % 2 == 0) {
        out.push_back(s.data[0]);
      } else {
        out.insert(out.end(), s.data.begin(), s.data.end());
      }
    }
  }
  return out;
}
