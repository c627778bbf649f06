/*
 * Checks the ImageDisk reader against files built in memory, some spelled out byte by byte and
 * some made by WriteImd. A good file goes through ServeImd to a sector source, whose geometry,
 * statuses and data are compared with what went in; a bad one goes straight to ParseImd, which
 * must fail with an exact problem text. The last test works on real files, because OpenImd puts
 * the file's name into its errors and warnings. Sectors are read back by a zero-based index that
 * follows their IDs, not their order in the file.
 */
#include "media/archive/imd_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/archive/imd_writer.h"
#include "testing/archive_disks.h"
#include "testing/temp_dir.h"

namespace {

using S = SectorStatus;
using Bytes = std::vector<std::uint8_t>;

Bytes Repeat(std::size_t n, std::uint8_t b) { return Bytes(n, b); }

// Ends with the mark 0x1A that closes the comment, so track records can be appended directly.
const Bytes kHeader = Text("IMD 1.18: 24/12/1996 10:11:12\r\nA comment\r\n\x1A");

// A track record as ImageDisk 1.18 lays it out, written out by hand.
Bytes TrackHeader(int mode, int cylinder, int headAndFlags, int count, int sizeCode) {
  // The size code stands for 128 << code bytes, so 2 means 512; 0xFF announces a table of sizes
  // instead.
  return {static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(cylinder), static_cast<std::uint8_t>(headAndFlags),
          static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(sizeCode)};
}

// EXPECT_TRUE reports a failed parse but does not stop the test, so the caller must still assert
// the source before using it.
std::unique_ptr<ArchiveSectorSource> ServeImd(const Bytes& file) {
  std::string problem;
  auto source = Serve(&ParseImd, file, &problem);
  EXPECT_TRUE(source) << problem;
  return source;
}

TEST(ImdReader, EveryRecordTypeGivesItsStatus) {
  // Nine 128-byte sectors found in the order 1 6 2 7 3 8 4 9 5; sector k is
  // written with record type k - 1.
  const int order[] = {1, 6, 2, 7, 3, 8, 4, 9, 5};
  // Size code 0 makes the sectors 128 bytes; the sector map has to come next, before the first
  // record.
  Bytes file = kHeader + TrackHeader(5, 0, 0, 9, 0);
  for (int id : order) file.push_back(static_cast<std::uint8_t>(id));
  for (int id : order) {
    const int type = id - 1;
    file.push_back(static_cast<std::uint8_t>(type));
    // Type 0 carries no data, so the next sector's type byte follows at once.
    if (type == 0) continue;
    // The other even types are the compressed ones: type 2 is followed by the single byte 'c',
    // which stands for 128 of them.
    if (type % 2 == 0) {
      file.push_back(static_cast<std::uint8_t>('a' + type));  // compressed: the byte
    } else {
      file = file + StampedSector(0, 0, id, 128);
    }
  }
  auto source = ServeImd(file);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Geometry(), (DiskGeometry{1, 1, 9, 128}));
  struct Case {
    const char* type;
    SectorRead read;
  };
  auto fill = [](int type) { return Repeat(128, static_cast<std::uint8_t>('a' + type)); };
  const Case cases[] = {
      {"0 unavailable", Expect(S::kNoData)},
      {"1 normal", Expect(S::kGood, StampedSector(0, 0, 2, 128))},
      {"2 compressed", Expect(S::kGood, fill(2))},
      {"3 deleted-data", Expect(S::kGood, StampedSector(0, 0, 4, 128))},
      {"4 compressed deleted-data", Expect(S::kGood, fill(4))},
      {"5 data error", Expect(S::kCrcError, StampedSector(0, 0, 6, 128))},
      {"6 compressed, data error", Expect(S::kCrcError, fill(6))},
      {"7 deleted-data, data error", Expect(S::kCrcError, StampedSector(0, 0, 8, 128))},
      {"8 compressed deleted-data, data error", Expect(S::kCrcError, fill(8))},
  };
  // The cases are in ID order and the file is not: index 1 is sector 2, which comes third in the
  // file.
  for (int index = 0; index < 9; ++index) {
    EXPECT_EQ(ReadBack(*source, 0, 0, index), cases[index].read) << "record type " << cases[index].type;
  }
}

// 0xC0 in the head byte announces both maps and still means head 0. The maps stand between the
// sector map and the first record, so a reader that missed one would take its 40s or 1s for record
// types.
TEST(ImdReader, SkipsTheCylinderAndHeadMaps) {
  // Two sectors whose ID fields name cylinder 40 head 1, found on cylinder 3 head 0.
  const Bytes file = kHeader + TrackHeader(5, 3, 0xC0, 2, 1) + Bytes{2, 1} + Bytes{40, 40} + Bytes{1, 1} + Bytes{1} +
                     StampedSector(3, 0, 2, 256) + Bytes{2, 'z'};
  auto source = ServeImd(file);
  ASSERT_TRUE(source);
  // Four cylinders because the track lies on cylinder 3; going by the map's 40 would give 41.
  EXPECT_EQ(source->Geometry(), (DiskGeometry{1, 4, 2, 256}));
  // Sector 1 is the second record of the file, the compressed one.
  EXPECT_EQ(ReadBack(*source, 3, 0, 0), Expect(S::kGood, Repeat(256, 'z')));
  EXPECT_EQ(ReadBack(*source, 3, 0, 1), Expect(S::kGood, StampedSector(3, 0, 2, 256)));
}

TEST(ImdReader, ReadsATableOfSectorSizes) {
  // libdsk's form for a track of mixed sizes: size code 0xFF, then a 16-bit
  // size per sector after the maps.
  const Bytes file = kHeader + TrackHeader(5, 0, 1, 3, 0xFF) + Bytes{1, 2, 3} +
                     Bytes{0x00, 0x02, 0x00, 0x02, 0x00, 0x01} + Bytes{1} + StampedSector(0, 1, 1, 512) + Bytes{5} +
                     StampedSector(0, 1, 2, 512) + Bytes{1} + StampedSector(0, 1, 3, 256);
  // The table is low byte first: 0x00, 0x02 is 512 and 0x00, 0x01 is 256.
  auto source = ServeImd(file);
  ASSERT_TRUE(source);
  // The largest sector sets the size for the whole disk, and a lone track on head 1 still makes
  // two heads.
  EXPECT_EQ(source->Geometry(), (DiskGeometry{2, 1, 3, 512}));
  EXPECT_EQ(ReadBack(*source, 0, 1, 1), Expect(S::kCrcError, StampedSector(0, 1, 2, 512)));
  Bytes padded = StampedSector(0, 1, 3, 256);
  // A sector smaller than the disk's size reads as good, with zeros after its own 256 bytes.
  padded.resize(512, 0);
  EXPECT_EQ(ReadBack(*source, 0, 1, 2), Expect(S::kGood, padded));
}

TEST(ImdReader, ReadsWhatItsWriterWrote) {
  // The writer (used by the sample generator) against the reader: a 720 KB
  // disk with 2:1 interleave and a few damaged sectors.
  DiskToWrite disk = RegularDisk(80, 2, 9, 512, {1, 6, 2, 7, 3, 8, 4, 9, 5});
  // These four sectors exercise a CRC error, missing data, a compressed record and a deleted mark.
  // The mark is no damage, so that sector must still read with its status unchanged.
  SectorOf(disk, 5, 1, 3).status = S::kCrcError;
  SectorOf(disk, 6, 0, 9).status = S::kNoData;
  SectorOf(disk, 7, 1, 1).data.assign(512, 0xF6);
  SectorOf(disk, 7, 1, 2).deletedMark = true;
  auto source = ServeImd(WriteImd(disk, "comment"));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Geometry(), (DiskGeometry{2, 80, 9, 512}));
  // Damaged sectors show in their own status and add no note.
  EXPECT_TRUE(source->Notes().empty());
  for (TrackToWrite& track : disk) {
    for (const SectorToWrite& s : track.sectors) {
      // The ID less one is the index, wherever the interleave put the sector in its track.
      EXPECT_EQ(ReadBack(*source, track.cylinder, track.head, s.id - 1), Expect(s.status, s.data))
          << "cylinder " << int(track.cylinder) << " head " << int(track.head) << " sector " << int(s.id);
    }
  }
}

TEST(ImdReader, RefusesWhatNoImageDiskFileHolds) {
  // A whole record: type 1, then the 512 bytes as they are.
  const Bytes sector = Bytes{1} + StampedSector(0, 0, 1, 512);
  struct Case {
    const char* what;
    Bytes file;
    std::string problem;
  };
  // Each file has one defect, so the text shows which check stopped the parse. Track records count
  // from 1; once the five-byte track header is complete, a cut is reported by cylinder and head
  // instead.
  const Case cases[] = {
      {"another signature", Text("IMG 1.18: x\x1A"), "is not an ImageDisk file (it does not begin with \"IMD \")"},
      {"a comment without end", Text("IMD 1.18: 01/01/1990\r\nno end"),
       "is cut short inside its header (the comment has no end mark 0x1A)"},
      {"a track header cut short", kHeader + Bytes{5, 0, 0}, "is cut short inside the header of track record 1"},
      {"a sector cut short", kHeader + TrackHeader(5, 2, 1, 1, 2) + Bytes{1, 1, 'x'},
       "is cut short inside the track of cylinder 2 head 1"},
      {"a sector map cut short", kHeader + TrackHeader(5, 2, 1, 9, 2) + Bytes{1, 2},
       "is cut short inside the track of cylinder 2 head 1"},
      {"a second track cut short",
       kHeader + TrackHeader(5, 0, 0, 1, 2) + Bytes{1} + sector + TrackHeader(5, 0, 1, 1, 2),
       "is cut short inside the track of cylinder 0 head 1"},
      {"record type 9", kHeader + TrackHeader(5, 0, 0, 1, 2) + Bytes{1, 9},
       "has an unknown record type 9 for sector 1 of cylinder 0 head 0"},
      {"head 2", kHeader + TrackHeader(5, 0, 2, 1, 2) + Bytes{1} + sector,
       "names head 2 in track record 1; a floppy has heads 0 and 1"},
      {"size code 7", kHeader + TrackHeader(5, 0, 0, 1, 7) + Bytes{1} + sector,
       "has an unknown sector size code 7 on cylinder 0 head 0"},
      {"a size of 0 in the table", kHeader + TrackHeader(5, 0, 0, 1, 0xFF) + Bytes{1, 0, 0, 0},
       "has a sector of 0 bytes on cylinder 0 head 0"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so that a text left by the one before cannot match.
    RecordedDisk disk;
    std::string problem;
    EXPECT_FALSE(ParseImd(c.file, disk, &problem)) << c.what;
    EXPECT_EQ(problem, c.problem) << c.what;
  }
}

// A sector given as one byte repeated takes two bytes of the file however
// large it is: its size counts towards the limit on sector data all the same.
TEST(ImdReader, SectorsOfOneByteRepeatedCountAtTheirSize) {
  // Tracks of compressed 8 KB sectors holding `sectors` in all.
  const auto compressed = [](std::size_t sectors) {
    Bytes file = kHeader;
    for (int track = 0; sectors > 0; ++track) {
      // The count field is one byte, so a track takes at most 255 sectors: 600 would become 255,
      // 255 and 90, on cylinder 0 heads 0 and 1 and then cylinder 1 head 0.
      const std::size_t count = std::min<std::size_t>(sectors, 255);
      file = file + TrackHeader(5, track / 2, track % 2, static_cast<int>(count), 6);
      for (std::size_t id = 1; id <= count; ++id) file.push_back(static_cast<std::uint8_t>(id));
      for (std::size_t i = 0; i < count; ++i) file.insert(file.end(), {2, ' '});
      sectors -= count;
    }
    return file;
  };
  // The division rounds down, so this many sectors fit and one more passes the limit, whether or
  // not the limit is a multiple of 8192.
  constexpr std::size_t kSectorsAtTheLimit = kMaxArchiveDataBytes / 8192;
  RecordedDisk disk;
  std::string problem;
  EXPECT_TRUE(ParseImd(compressed(kSectorsAtTheLimit), disk, &problem)) << problem;
  // Lets the second parse start from an empty disk.
  disk = {};
  EXPECT_FALSE(ParseImd(compressed(kSectorsAtTheLimit + 1), disk, &problem));
  EXPECT_EQ(problem, "holds more sector data than any floppy disk");
}

TEST(ImdReader, AFileCutAnywhereButBetweenTracksIsRefused) {
  const Bytes file = WriteImd(RegularDisk(2, 1, 3, 128), "");
  // Must be as long as the header WriteImd makes from its default date and an empty comment: 32
  // bytes.
  const std::size_t header = Text("IMD 1.18: 01/01/1998 00:00:00\r\n\x1A").size();
  // Track header, sector map and three uncompressed records of 1 + 128 bytes give 395, so the
  // second track starts at 427.
  const std::size_t track = 5 + 3 + 3 * (1 + 128);
  // The listed lengths are the cuts that leave a well-formed file; the header alone is one of
  // them.
  ExpectEveryCutRefused(&ParseImd, file, {header, header + track});
}

TEST(ImdReader, RecognisesImageDiskFilesOnly) {
  struct Case {
    const char* what;
    Bytes head;
    bool recognised;
  };
  const Case cases[] = {
      {"ImageDisk", kHeader, true},
      {"libdsk's ImageDisk", Text("IMD LibDsk 1.5.9: 17/12/2026\r\n\x1A"), true},
      {"TeleDisk", Bytes{'T', 'D', 0, 0xC6, 0x15, 2, 4, 0, 0, 2, 0xC5, 0x25}, false},
      {"CopyQM", Text("CQ\x14"), false},
      {"a raw image", Repeat(4096, 0xF6), false},
      {"three bytes", Text("IMD"), false},
      {"nothing", {}, false},
  };
  // The name has no extension, so the leading bytes must decide. Three bytes are too few because
  // the signature includes the space after "IMD".
  for (const Case& c : cases) EXPECT_EQ(RecogniseImd("disk", c.head), c.recognised) << c.what;
}

TEST(ImdReader, OpenNamesTheFileInItsErrorAndWarning) {
  ScopedTempDir dir;
  std::string error, warning;
  EXPECT_FALSE(OpenImd(dir / "missing.imd", {}, &error, &warning));
  EXPECT_EQ(error, "cannot open '" + (dir / "missing.imd") + "': No such file or directory");
  EXPECT_FALSE(OpenImd(dir.path(), {}, &error, &warning));
  EXPECT_EQ(error, "'" + dir.path() + "' is a directory");

  // A header without tracks parses, but leaves OpenImd no sectors to serve.
  WriteWholeFile(dir / "empty.imd", kHeader);
  EXPECT_FALSE(OpenImd(dir / "empty.imd", {}, &error, &warning));
  EXPECT_EQ(error, "'" + (dir / "empty.imd") + "' holds no sectors");

  DiskToWrite disk = RegularDisk(2, 2, 9, 512);
  // One of the four tracks keeps eight sectors, which earns a warning while the disk still opens.
  disk[1].sectors.pop_back();
  WriteWholeFile(dir / "short.imd", WriteImd(disk, ""));
  // Drops the text of the case above, which a failed assertion would otherwise print as the
  // reason.
  error.clear();
  auto source = OpenImd(dir / "short.imd", {}, &error, &warning);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(warning, "'" + (dir / "short.imd") +
                         "': 1 track holds fewer than 9 sectors (the sectors they lack read as unreadable)");
}

}  // namespace
