/*
 * Builds small recorded disks in memory, serves them through ArchiveSectorSource and compares the
 * geometry, the bytes and status of each read, and the notes. DiskBuilder does the building in
 * chained calls: Track starts a track and the sector calls add to the latest one, so Track has to
 * come first. Stamped sectors are made from their cylinder, head and id, which exposes a lookup
 * that returns the wrong one. Tests of accepted disks mostly go through Serve, while those
 * expecting a refusal call Create directly to see its message.
 */
#include "media/archive/archive_sector_source.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "testing/archive_disks.h"

namespace {

using S = SectorStatus;

// A recorded disk built track by track.
class DiskBuilder {
 public:
  // Appends a new entry even when the place was used before, which is how a track recorded twice
  // is built.
  DiskBuilder& Track(int cylinder, int head) {
    disk_.tracks.push_back({static_cast<std::uint8_t>(cylinder), static_cast<std::uint8_t>(head), {}});
    return *this;
  }
  // A sector of the last track holding `data` (none for kNoData).
  DiskBuilder& Sector(int id, S status, const std::vector<std::uint8_t>& data) {
    RecordedSector s;
    s.id = static_cast<std::uint8_t>(id);
    s.status = status;
    // The size is recorded for kNoData too, though its bytes are not stored, so such a sector
    // still counts towards the layout's sector size.
    s.size = static_cast<std::uint32_t>(data.size());
    if (status != S::kNoData) disk_.AddData(data, s.offset);
    disk_.tracks.back().sectors.push_back(s);
    return *this;
  }
  // A stamped sector of `size` bytes of the last track.
  DiskBuilder& Stamped(int id, S status = S::kGood, std::size_t size = 512) {
    // Stays valid through the call below, which adds to this track's sectors and not to the list
    // of tracks.
    const RecordedTrack& t = disk_.tracks.back();
    return Sector(id, status, StampedSector(t.cylinder, t.head, id, size));
  }
  // Good stamped sectors of 512 bytes, in the order of `ids`.
  DiskBuilder& Stamped(std::initializer_list<int> ids) {
    for (int id : ids) Stamped(id);
    return *this;
  }
  // Stores no bytes in the disk's data; reads have to produce the sector from `fill` alone.
  DiskBuilder& Filled(int id, std::uint8_t fill, std::uint32_t size = 512) {
    RecordedSector s;
    s.id = static_cast<std::uint8_t>(id);
    s.status = S::kGood;
    s.size = size;
    s.filled = true;
    s.fill = fill;
    disk_.tracks.back().sectors.push_back(s);
    return *this;
  }
  DiskBuilder& MinCylinders(int n) {
    disk_.minCylinders = static_cast<std::uint16_t>(n);
    return *this;
  }
  const RecordedDisk& Recorded() const { return disk_; }
  // Passes a copy of the disk, so the builder keeps its own and can go on being used. A refusal
  // fails the test with the reason and returns null.
  std::unique_ptr<ArchiveSectorSource> Serve() {
    std::string problem;
    auto source = ArchiveSectorSource::Create(disk_, &problem);
    EXPECT_TRUE(source) << problem;
    return source;
  }

 private:
  RecordedDisk disk_;
};

std::vector<std::uint8_t> Stamp(int c, int h, int id, std::size_t size = 512) { return StampedSector(c, h, id, size); }

// The recorded order differs between the two heads, yet index 0 must give id 1 and index 8 id 9 on
// both.
TEST(ArchiveSectorSource, FindsSectorsByIdInAnyInterleave) {
  auto source = DiskBuilder()
                    .Track(0, 0).Stamped({1, 4, 7, 2, 5, 8, 3, 6, 9})
                    .Track(0, 1).Stamped({9, 8, 7, 6, 5, 4, 3, 2, 1})
                    .Serve();
  for (int head = 0; head < 2; ++head) {
    for (int index = 0; index < 9; ++index) {
      EXPECT_EQ(ReadBack(*source, 0, head, index), Expect(S::kGood, Stamp(0, head, index + 1)))
          << "head " << head << " index " << index;
    }
  }
}

// The ids sort to 0, 17, 200 and take indexes 0, 1, 2; the gaps between them take up no index.
TEST(ArchiveSectorSource, IdsNeedNotStartAtOneOrRunUnbroken) {
  auto source = DiskBuilder().Track(0, 0).Stamped(200).Stamped(0).Stamped(17).Serve();
  EXPECT_EQ(ReadBack(*source, 0, 0, 0), Expect(S::kGood, Stamp(0, 0, 0)));
  EXPECT_EQ(ReadBack(*source, 0, 0, 1), Expect(S::kGood, Stamp(0, 0, 17)));
  EXPECT_EQ(ReadBack(*source, 0, 0, 2), Expect(S::kGood, Stamp(0, 0, 200)));
}

TEST(ArchiveSectorSource, GeometryComesFromTheRecordedTracks) {
  struct Case {
    const char* what;
    DiskBuilder disk;
    // In the order heads, cylinders, sectors per track, bytes per sector.
    DiskGeometry geometry;
  };
  std::vector<Case> cases;
  // The chained calls return a reference to the temporary builder; std::move lets the case take
  // over its contents instead of copying them. Cylinder 39 is the highest, which makes 40
  // cylinders although two tracks are recorded.
  cases.push_back({"one side",
                   std::move(DiskBuilder().Track(0, 0).Stamped(1).Stamped(2).Track(39, 0).Stamped(1)),
                   {1, 40, 2, 512}});
  // Neither track has both neighbours recorded: the highest cylinder, 2, gives 3 cylinders and the
  // highest head, 1, gives 2 heads.
  cases.push_back(
      {"two sides", std::move(DiskBuilder().Track(0, 0).Stamped(1).Track(2, 1).Stamped(1)), {2, 3, 1, 512}});
  cases.push_back({"the fullest track sets the sectors",
                   std::move(DiskBuilder().Track(0, 0).Stamped(1).Track(0, 1).Stamped(1).Stamped(2).Stamped(3)),
                   {2, 1, 3, 512}});
  // Size 256 occurs twice and 1024 once, so the count decides before the larger size does.
  cases.push_back(
      {"the commonest size sets the bytes",
       std::move(
           DiskBuilder().Track(0, 0).Stamped(1, S::kGood, 1024).Stamped(2, S::kGood, 256).Stamped(3, S::kGood, 256)),
       {1, 1, 3, 256}});
  cases.push_back({"of sizes equally common, the larger",
                   std::move(DiskBuilder().Track(0, 0).Stamped(1, S::kGood, 256).Stamped(2, S::kGood, 1024)),
                   {1, 1, 2, 1024}});
  cases.push_back({"unused cylinders at the end",
                   std::move(DiskBuilder().Track(0, 0).Stamped(1).MinCylinders(80)),
                   {1, 80, 1, 512}});
  // Three recorded sectors share two distinct ids, so the track is two sectors long.
  cases.push_back({"a repeated id is one sector",
                   std::move(DiskBuilder().Track(0, 0).Stamped(1).Stamped(1).Stamped(2)), {1, 1, 2, 512}});
  cases.push_back({"a track recorded twice is one track",
                   std::move(DiskBuilder().Track(0, 0).Stamped(1).Track(0, 0).Stamped(2)), {1, 1, 2, 512}});
  for (Case& c : cases) {
    auto source = c.disk.Serve();
    EXPECT_EQ(source->Geometry(), c.geometry) << c.what;
  }
}

// The third sector's bytes serve just to give it a size; the builder does not store them, and the
// read must return no data.
TEST(ArchiveSectorSource, KeepsEachSectorsStatus) {
  auto source = DiskBuilder()
                    .Track(0, 0)
                    .Stamped(1, S::kGood)
                    .Stamped(2, S::kCrcError)
                    .Sector(3, S::kNoData, Stamp(0, 0, 3))
                    .Serve();
  EXPECT_EQ(ReadBack(*source, 0, 0, 0), Expect(S::kGood, Stamp(0, 0, 1)));
  EXPECT_EQ(ReadBack(*source, 0, 0, 1), Expect(S::kCrcError, Stamp(0, 0, 2)));
  EXPECT_EQ(ReadBack(*source, 0, 0, 2), Expect(S::kNoData));
}

// Uses a damaged sector, the kind a real drive might read differently on a retry; here the attempt
// number must make no difference.
TEST(ArchiveSectorSource, EveryAttemptGivesTheSameAnswer) {
  auto source = DiskBuilder().Track(0, 0).Stamped(1, S::kCrcError).Serve();
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_EQ(ReadBack(*source, 0, 0, 0, attempt), Expect(S::kCrcError, Stamp(0, 0, 1))) << "attempt " << attempt;
  }
}

TEST(ArchiveSectorSource, FilledSectorsRepeatTheirByte) {
  auto source = DiskBuilder().Track(0, 0).Filled(1, 0xE5).Serve();
  EXPECT_EQ(ReadBack(*source, 0, 0, 0), Expect(S::kGood, std::vector<std::uint8_t>(512, 0xE5)));
}

TEST(ArchiveSectorSource, ReadsTheBestCopyOfARepeatedId) {
  const auto first = Stamp(0, 0, 1);
  auto second = first;
  // The two copies differ in this byte alone, which tells which of them was read.
  second[0] = 'X';
  struct Case {
    const char* what;
    S firstStatus, secondStatus;
    SectorRead read;
  };
  const Case cases[] = {
      {"both clean: the first", S::kGood, S::kGood, Expect(S::kGood, first)},
      {"a clean copy beats a damaged one", S::kCrcError, S::kGood, Expect(S::kGood, second)},
      {"a damaged copy beats none", S::kNoData, S::kCrcError, Expect(S::kCrcError, second)},
      {"both damaged: the first", S::kCrcError, S::kCrcError, Expect(S::kCrcError, first)},
      {"neither has data", S::kNoData, S::kNoData, Expect(S::kNoData)},
  };
  for (const Case& c : cases) {
    auto source = DiskBuilder().Track(0, 0).Sector(1, c.firstStatus, first).Sector(1, c.secondStatus, second).Serve();
    EXPECT_EQ(ReadBack(*source, 0, 0, 0), c.read) << c.what;
    // The note appears in every case, even when neither copy has data, because repeats are counted
    // before the copies are compared.
    EXPECT_EQ(source->Notes(),
              std::vector<std::string>{"1 sector repeats the id of another on its track (the best copy is read)"})
        << c.what;
  }
}

// Two of the four sectors have 512 bytes, so that becomes the layout's size; the 128-byte sector
// is then padded and the 1024-byte one cut.
TEST(ArchiveSectorSource, SectorsOfAnotherSizeArePaddedOrCut) {
  auto source = DiskBuilder()
                    .Track(0, 0).Stamped(1, S::kGood, 512).Stamped(2, S::kGood, 512).Stamped(3, S::kGood, 128)
                    .Stamped(4, S::kCrcError, 1024)
                    .Serve();
  std::vector<std::uint8_t> padded = Stamp(0, 0, 3, 128);
  padded.resize(512, 0);
  EXPECT_EQ(ReadBack(*source, 0, 0, 2), Expect(S::kGood, padded));
  // Relies on a 512-byte stamp being equal to the first half of the 1024-byte stamp for the same
  // place and id.
  EXPECT_EQ(ReadBack(*source, 0, 0, 3), Expect(S::kCrcError, Stamp(0, 0, 4, 512)));
  EXPECT_EQ(source->Notes(), (std::vector<std::string>{
                                 "1 sector holds fewer than 512 bytes (zeros follow)",
                                 "1 sector holds more than 512 bytes (only the first 512 bytes are read)",
                             }));
}

TEST(ArchiveSectorSource, WhatIsNotRecordedCannotBeRead) {
  // Cylinder 1 is left out on both heads, and head 1 of cylinder 0 has one sector where the others
  // have three.
  auto source = DiskBuilder()
                    .Track(0, 0).Stamped(1).Stamped(2).Stamped(3)
                    .Track(0, 1).Stamped(1)
                    .Track(2, 0).Stamped(1).Stamped(2).Stamped(3)
                    .Track(2, 1).Stamped(1).Stamped(2).Stamped(3)
                    .Serve();
  struct Case {
    const char* what;
    int cylinder, head, index;
  };
  const Case cases[] = {
      {"past a short track's last sector", 0, 1, 1},
      {"a track the archive does not hold", 1, 0, 0},
      {"a cylinder past the last", 3, 0, 0},
      {"a head past the last", 0, 2, 0},
      {"an index past the most sectors", 0, 0, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadBack(*source, c.cylinder, c.head, c.index), Expect(S::kNoData)) << c.what;
  // The two tracks of cylinder 1 are counted as missing and not also as short, which leaves a
  // single short track.
  EXPECT_EQ(source->Notes(), (std::vector<std::string>{
                                 "2 tracks are missing (read as unreadable)",
                                 "1 track holds fewer than 3 sectors (the sectors they lack read as unreadable)",
                             }));
}

TEST(ArchiveSectorSource, ARegularDiskHasNothingToNote) {
  DiskBuilder disk;
  for (int c = 0; c < 3; ++c) {
    for (int h = 0; h < 2; ++h) disk.Track(c, h).Stamped(1).Stamped(2);
  }
  EXPECT_TRUE(disk.Serve()->Notes().empty());
}

TEST(ArchiveSectorSource, ADiskWithoutSectorsIsRefused) {
  // The first disk has no tracks at all; the second has one track with no sectors in it.
  for (RecordedDisk disk : {RecordedDisk{}, RecordedDisk{{RecordedTrack{}}, {}, 0, {}}}) {
    std::string problem;
    EXPECT_FALSE(ArchiveSectorSource::Create(disk, &problem));
    EXPECT_EQ(problem, "holds no sectors");
  }
}

// Sectors recorded without data cost nothing to hold, but a layout built
// from them is walked whole by a scan.
TEST(ArchiveSectorSource, ALayoutLargerThanAnyFloppyIsRefused) {
  // 256 cylinders, 2 heads, `sectors` sectors of 8 KB: 4 make 16 MB.
  const auto layout = [](int sectors) {
    DiskBuilder disk;
    // One track at the highest place is enough to span the whole layout, since cylinders and heads
    // follow from the highest numbers recorded.
    disk.Track(255, 1);
    // The vector supplies just the size of 8192; with kNoData its bytes are not stored.
    for (int id = 1; id <= sectors; ++id) disk.Sector(id, S::kNoData, std::vector<std::uint8_t>(8192));
    return disk.Recorded();
  };
  std::string problem;
  EXPECT_TRUE(ArchiveSectorSource::Create(layout(4), &problem)) << problem;
  // A fifth sector makes 256 * 2 * 5 * 8192 bytes = 20 MB, past the limit that 16 MB still meets.
  EXPECT_FALSE(ArchiveSectorSource::Create(layout(5), &problem));
  EXPECT_EQ(problem,
            "lays out a disk of 256 cylinders, 2 heads and 5 sectors of 8192 bytes, larger than any floppy disk");
}

}  // namespace
