// Helpers for the archive tests: bytes joined and made from text, sectors
// whose bytes say where they are, regular disks to write, reading sectors
// back with their status, and libdsk's dsktrans to make peer files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "media/archive/archive_opener.h"
#include "media/archive/archive_sector_source.h"
#include "media/archive/disk_to_write.h"

inline std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::vector<std::uint8_t> Text(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

#ifdef SCRIVLET_DSKTRANS_PATH
// Runs dsktrans with `arguments`, quietly; true when it succeeds.
inline bool Dsktrans(const std::string& arguments) {
  const std::string dsktrans = SCRIVLET_DSKTRANS_PATH;
  if (dsktrans.empty()) {
    ADD_FAILURE() << "dsktrans not found: tools/install-deps.sh installs libdsk-utils";
    return false;
  }
  return std::system((dsktrans + " " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}
#endif

// `size` bytes of text naming the sector ("c03 h1 s07 | "...), each
// repetition a little different so no two sectors or halves are alike.
inline std::vector<std::uint8_t> StampedSector(int cylinder, int head, int id, std::size_t size) {
  std::vector<std::uint8_t> bytes;
  for (int n = 0; bytes.size() < size; ++n) {
    char text[32];
    std::snprintf(text, sizeof text, "c%02d h%d s%02d #%d | ", cylinder, head, id, n);
    for (const char* p = text; *p != '\0' && bytes.size() < size; ++p) bytes.push_back(static_cast<std::uint8_t>(*p));
  }
  return bytes;
}

// The track order of a disk: cylinder by cylinder, head by head. Each track
// holds ids 1..sectors in `order` (the ids as found on the track; 1, 2, ...
// when empty), every sector kGood and stamped.
inline DiskToWrite RegularDisk(int cylinders, int heads, int sectors, std::size_t size, std::vector<int> order = {}) {
  if (order.empty()) {
    order.resize(static_cast<std::size_t>(sectors));
    std::iota(order.begin(), order.end(), 1);
  }
  DiskToWrite disk;
  for (int c = 0; c < cylinders; ++c) {
    for (int h = 0; h < heads; ++h) {
      TrackToWrite track;
      track.cylinder = static_cast<std::uint8_t>(c);
      track.head = static_cast<std::uint8_t>(h);
      for (int id : order) {
        SectorToWrite s;
        s.id = static_cast<std::uint8_t>(id);
        s.data = StampedSector(c, h, id, size);
        track.sectors.push_back(s);
      }
      disk.push_back(track);
    }
  }
  return disk;
}

// The sector `id` of track (cylinder, head) of `disk`; fails the test if none.
inline SectorToWrite& SectorOf(DiskToWrite& disk, int cylinder, int head, int id) {
  for (TrackToWrite& t : disk) {
    if (t.cylinder != cylinder || t.head != head) continue;
    for (SectorToWrite& s : t.sectors) {
      if (s.id == id) return s;
    }
  }
  ADD_FAILURE() << "no sector " << id << " on cylinder " << cylinder << " head " << head;
  static SectorToWrite none;
  return none;
}

// One read of a sector: its status and, unless kNoData, its bytes.
struct SectorRead {
  SectorStatus status = SectorStatus::kNoData;
  std::vector<std::uint8_t> data;
  bool operator==(const SectorRead&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, SectorStatus s) {
  return os << (s == SectorStatus::kGood ? "kGood" : s == SectorStatus::kCrcError ? "kCrcError" : "kNoData");
}

inline std::ostream& operator<<(std::ostream& os, const SectorRead& r) {
  os << r.status;
  if (r.status != SectorStatus::kNoData) {
    os << " \""
       << std::string(r.data.begin(),
                      r.data.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(r.data.size(), 24)))
       << "...\"";
  }
  return os;
}

inline SectorRead ReadBack(SectorSource& source, int cylinder, int head, int index, int attempt = 0) {
  SectorRead r;
  r.data.assign(source.Geometry().BytesPerSector, 0xEE);
  r.status = source.ReadSector(static_cast<std::uint16_t>(cylinder), static_cast<std::uint16_t>(head),
                               static_cast<std::uint16_t>(index), attempt, r.data.data());
  if (r.status == SectorStatus::kNoData) r.data.clear();
  return r;
}

inline SectorRead Expect(SectorStatus status, std::vector<std::uint8_t> data = {}) {
  return {status, status == SectorStatus::kNoData ? std::vector<std::uint8_t>{} : std::move(data)};
}

// Parses `bytes` with `parse` and serves the disk; null with `problem` set
// when either fails.
inline std::unique_ptr<ArchiveSectorSource> Serve(ArchiveParser parse, std::span<const std::uint8_t> bytes,
                                                  std::string* problem) {
  RecordedDisk disk;
  if (!parse(bytes, disk, problem)) return nullptr;
  return ArchiveSectorSource::Create(std::move(disk), problem);
}

// Every prefix of `bytes` either parses or is refused with a problem, and
// parses only at the lengths in `whole` (where a record ends).
inline void ExpectEveryCutRefused(ArchiveParser parse, const std::vector<std::uint8_t>& bytes,
                                  const std::vector<std::size_t>& whole) {
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    RecordedDisk disk;
    std::string problem;
    const bool parsed = parse(std::span(bytes).first(n), disk, &problem);
    const bool expected = std::find(whole.begin(), whole.end(), n) != whole.end();
    EXPECT_EQ(parsed, expected) << "cut to " << n << " of " << bytes.size() << " bytes: " << problem;
    if (!parsed) {
      EXPECT_FALSE(problem.empty()) << "cut to " << n;
    }
  }
}
