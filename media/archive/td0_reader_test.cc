/*
 * Tests the TeleDisk reader on files made in two ways: bytes put together by the small helpers
 * below, for exact control of one field or block, and whole disks written by WriteTd0. Files that
 * should be read are served as a drive and compared sector by sector, status and data together,
 * along with the geometry and the notes. Files that should be refused go straight to ParseTd0, and
 * the full text of the problem is compared, so a reworded message in the reader needs the same
 * change here. The last tests cover recognising a file by its first bytes and the error given when
 * one is opened by path.
 */
#include "media/archive/td0_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/archive/lzhuf_encoder.h"
#include "media/archive/td0_writer.h"
#include "media/archive/teledisk_crc.h"
#include "testing/archive_disks.h"
#include "testing/temp_dir.h"

namespace {

using S = SectorStatus;
using Bytes = std::vector<std::uint8_t>;

// A TeleDisk header written out by hand: signature, volume 0, check 0,
// `version`, 250 kbps, 3.5" drive, `stepping`, not DOS mode, two sides,
// and its CRC.
Bytes Header(const char* signature = "TD", std::uint8_t version = 21, std::uint8_t stepping = 0,
             std::uint8_t volume = 0) {
  // The CRC is worked out over whatever values are passed, so a header with an odd version or
  // volume still passes its check and reaches the test it is meant for.
  Bytes h = {static_cast<std::uint8_t>(signature[0]),
             static_cast<std::uint8_t>(signature[1]),
             volume,
             0,
             version,
             0,
             4,
             stepping,
             0,
             2};
  // Taken while the header has just its 10 checked bytes, then added low byte first as bytes 10
  // and 11.
  const std::uint16_t crc = TeleDiskCrc(h);
  h.push_back(static_cast<std::uint8_t>(crc));
  h.push_back(static_cast<std::uint8_t>(crc >> 8));
  return h;
}

// The four bytes that open a track record. The last is the low byte of the CRC of the three before
// it, so the caller's count, cylinder and head are always accepted by the check, even a head of 2.
Bytes TrackHeader(int count, int cylinder, int head) {
  Bytes h = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(cylinder), static_cast<std::uint8_t>(head)};
  h.push_back(static_cast<std::uint8_t>(TeleDiskCrc(h)));
  return h;
}

// A sector header and raw data block for `data` (none when empty).
Bytes Sector(int cylinder, int head, int id, int sizeCode, int flags, const Bytes& data) {
  // The check byte is over the plain data. `sizeCode` is not compared with the data, so the caller
  // must pass a matching pair, such as 1 with 256 bytes or 2 with 512.
  Bytes s = {static_cast<std::uint8_t>(cylinder), static_cast<std::uint8_t>(head),
             static_cast<std::uint8_t>(id),       static_cast<std::uint8_t>(sizeCode),
             static_cast<std::uint8_t>(flags),    static_cast<std::uint8_t>(TeleDiskCrc(data))};
  // With no data the block is left out altogether, length included, which is how a sector flagged
  // as having none is stored.
  if (data.empty()) return s;
  // One more than the data, for the encoding byte 0 (raw) in front of it: 256 bytes of data give
  // 257, stored as 1, 1.
  const std::size_t block = data.size() + 1;
  return s + Bytes{static_cast<std::uint8_t>(block), static_cast<std::uint8_t>(block >> 8), 0} + data;
}

// One byte is enough, since the reader stops as soon as it finds this where a sector count would
// be.
const Bytes kEnd = {0xFF};

// Serves a file that is expected to parse, and shows the reader's problem if it does not. The
// result may then be null, so the tests assert it before they use it.
std::unique_ptr<ArchiveSectorSource> ServeTd0(const Bytes& file) {
  std::string problem;
  auto source = Serve(&ParseTd0, file, &problem);
  EXPECT_TRUE(source) << problem;
  return source;
}

// Returns the reason a file was refused; a file that parses fails the test here.
std::string Problem(const Bytes& file) {
  RecordedDisk disk;
  std::string problem;
  EXPECT_FALSE(ParseTd0(file, disk, &problem));
  return problem;
}

TEST(Td0Reader, EveryFlagGivesItsStatus) {
  struct Case {
    const char* flags;
    int id, flag, sizeCode;
    bool hasData;
    S status;
  };
  // The no-data bits win over the CRC error bit, as 0x22 shows, while bits the reader does not
  // look at, such as 0x01, 0x04 and 0x40, leave a sector good. Id 100 stands out of sequence so
  // that its place in the sorted order can be told.
  const Case cases[] = {
      {"none", 1, 0x00, 1, true, S::kGood},
      {"0x02 CRC error", 2, 0x02, 1, true, S::kCrcError},
      {"0x04 deleted-data mark", 3, 0x04, 1, true, S::kGood},
      {"0x06 deleted-data mark with CRC error", 4, 0x06, 1, true, S::kCrcError},
      {"0x10 skipped as unused by DOS", 5, 0x10, 1, false, S::kNoData},
      {"0x20 an ID without data", 6, 0x20, 1, false, S::kNoData},
      {"0x22 an ID without data, CRC error", 7, 0x22, 1, false, S::kNoData},
      {"0x40 data without an ID", 100, 0x40, 1, true, S::kGood},
      {"0x01 duplicated", 8, 0x01, 1, true, S::kGood},
      {"size code 8: no data block", 9, 0x00, 8, false, S::kNoData},
  };
  // All the cases share one track, so a block wrongly read or skipped for one sector would also
  // upset the ones after it.
  Bytes file = Header() + TrackHeader(std::size(cases), 0, 0);
  for (const Case& c : cases) {
    file = file + Sector(0, 0, c.id, c.sizeCode, c.flag, c.hasData ? StampedSector(0, 0, c.id, 256) : Bytes{});
  }
  auto source = ServeTd0(file + kEnd);
  ASSERT_TRUE(source);
  // All ten sectors count, also those without data. The one with size code 8 has no size of its
  // own, and the 256 comes from the others.
  EXPECT_EQ(source->Geometry(), (DiskGeometry{1, 1, std::size(cases), 256}));
  // In id order: 1-9, then 100.
  const int indexOf[] = {0, 1, 2, 3, 4, 5, 6, 9, 7, 8};
  // Case 7 has id 100 and so is found at index 9, while case 8 has id 8 and is found at index 7.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(ReadBack(*source, 0, 0, indexOf[i]), Expect(c.status, StampedSector(0, 0, c.id, 256))) << c.flags;
  }
}

TEST(Td0Reader, ExpandsEveryDataEncoding) {
  const Bytes alike(512, 'q');
  Bytes runs(512, ' ');
  // Copies the nine characters without the terminating zero; spaces fill the other 503 bytes.
  std::copy_n("Dear Sir,", 9, runs.begin());
  struct Case {
    const char* what;
    Bytes block;  // encoding byte first
    Bytes data;
  };
  // Every block must come to exactly 512 bytes. One entry of 0x0100 pairs is 256 * 2; two entries
  // of 64 and 192 pairs make the same 256. The literal run gives 10 bytes, the last a space, and
  // 251 pairs of spaces add 502. Kind 3 means blocks of 8 bytes, and 64 of them make 512.
  const Case cases[] = {
      {"raw", Bytes{0} + StampedSector(0, 0, 1, 512), StampedSector(0, 0, 1, 512)},
      {"one repeated pair", {1, 0x00, 0x01, 'q', 'q'}, alike},
      {"repeated pairs in two entries", {1, 0x40, 0x00, 'q', 'q', 0xC0, 0x00, 'q', 'q'}, alike},
      {"a literal run and a repeated pair",
       Bytes{2, 0, 10} + Bytes{'D', 'e', 'a', 'r', ' ', 'S', 'i', 'r', ',', ' '} + Bytes{1, 251, ' ', ' '}, runs},
      {"a repeated block of 8 bytes", {2, 3, 64, 'q', 'q', 'q', 'q', 'q', 'q', 'q', 'q'}, alike},
  };
  // The disk has one track with one sector: `data` is what it should read back as, and `td0Block`
  // is the encoded form put in the file.
  for (const Case& c : cases) {
    DiskToWrite disk(1);
    disk[0].sectors.resize(1);
    disk[0].sectors[0].data = c.data;
    disk[0].sectors[0].td0Block = c.block;
    auto source = ServeTd0(WriteTd0(disk));
    ASSERT_TRUE(source) << c.what;
    EXPECT_EQ(ReadBack(*source, 0, 0, 0), Expect(S::kGood, c.data)) << c.what;
  }
}

TEST(Td0Reader, ReadsWhatItsWriterWroteWithEitherCompression) {
  // The first 12 cylinders of a 1.44 MB disk with 2:1 interleave, a
  // comment, the damage of a real disk, and both zero-filled and text sectors.
  DiskToWrite disk = RegularDisk(12, 2, 18, 512, {1, 10, 2, 11, 3, 12, 4, 13, 5, 14, 6, 15, 7, 16, 8, 17, 9, 18});
  // Three kinds of damage: a sector read with an error, one without data, and one skipped by DOS,
  // which needs both the flag 0x10 and the status.
  SectorOf(disk, 3, 1, 7).status = S::kCrcError;
  SectorOf(disk, 3, 1, 8).status = S::kNoData;
  SectorOf(disk, 4, 0, 2).td0ExtraFlags = 0x10;
  SectorOf(disk, 4, 0, 2).status = S::kNoData;
  for (int c = 6; c < 12; ++c) SectorOf(disk, c, 1, 5).data.assign(512, 0);
  // The same disk is written both ways and must read back the same, with the comment stepped over
  // in plain and in compressed form.
  for (bool advanced : {false, true}) {
    Td0WriteOptions options;
    options.advancedCompression = advanced;
    // The length is given because the text has a zero byte in the middle, where a plain C string
    // would end: 18 characters, the zero, then 11 more make 30.
    options.comment = std::string("Club minutes, 1996\0disk 2 of 3", 30);
    auto source = ServeTd0(WriteTd0(disk, options));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Geometry(), (DiskGeometry{2, 12, 18, 512}));
    // A sector recorded with a CRC error is not one that fails the archive's own check, so it
    // leaves no note.
    EXPECT_TRUE(source->Notes().empty());
    // Counted and compared once, so a broken reader gives one failure per compression and not up
    // to 432 (12 cylinders * 2 heads * 18 sectors).
    int mismatches = 0;
    for (TrackToWrite& track : disk) {
      for (const SectorToWrite& s : track.sectors) {
        // Sectors are served in id order whatever the interleave, so id 1 is at index 0.
        mismatches += ReadBack(*source, track.cylinder, track.head, s.id - 1) != Expect(s.status, s.data);
      }
    }
    EXPECT_EQ(mismatches, 0) << (advanced ? "advanced compression" : "normal compression");
  }
}

TEST(Td0Reader, ASectorFailingTheArchivesCheckReadsAsDamaged) {
  // Text sectors and blank ones (whose checks are shared).
  DiskToWrite disk = RegularDisk(2, 1, 4, 512);
  SectorOf(disk, 0, 0, 2).td0BadCheck = true;
  SectorOf(disk, 1, 0, 4).td0BadCheck = true;
  // These three are alike in byte and size, so the reader works out their check once, at id 1, and
  // looks it up for ids 2 and 3.
  for (int id : {1, 2, 3}) SectorOf(disk, 1, 0, id).data.assign(512, 0xF6);
  SectorOf(disk, 1, 0, 2).td0BadCheck = true;
  auto source = ServeTd0(WriteTd0(disk));
  ASSERT_TRUE(source);
  const std::vector<std::uint8_t> blank(512, 0xF6);
  EXPECT_EQ(ReadBack(*source, 0, 0, 1), Expect(S::kCrcError, StampedSector(0, 0, 2, 512)));
  EXPECT_EQ(ReadBack(*source, 1, 0, 3), Expect(S::kCrcError, StampedSector(1, 0, 4, 512)));
  EXPECT_EQ(ReadBack(*source, 0, 0, 0), Expect(S::kGood, StampedSector(0, 0, 1, 512)));
  EXPECT_EQ(ReadBack(*source, 1, 0, 0), Expect(S::kGood, blank));
  EXPECT_EQ(ReadBack(*source, 1, 0, 1), Expect(S::kCrcError, blank));
  // Id 3 comes after the failing id 2 and must still be good: a wrong stored check must not spoil
  // the shared one.
  EXPECT_EQ(ReadBack(*source, 1, 0, 2), Expect(S::kGood, blank));
  // The three are id 2 on cylinder 0 and ids 2 and 4 on cylinder 1.
  EXPECT_EQ(source->Notes(), std::vector<std::string>{"3 sectors fail the archive's own check (read as damaged)"});
}

TEST(Td0Reader, ATrackHeaderFailingItsCheckIsNoted) {
  Bytes track = TrackHeader(1, 0, 0);
  // Byte 3 is the check itself, so the count, cylinder and head stay right and the sector after
  // them can still be read. Flipping any bits is sure to make it differ.
  track[3] ^= 0x5A;
  auto source = ServeTd0(Header() + track + Sector(0, 0, 1, 2, 0, StampedSector(0, 0, 1, 512)) + kEnd);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Notes(), std::vector<std::string>{"1 track header fails the archive's own check"});
}

TEST(Td0Reader, RefusesWhatNoTeleDiskFileHolds) {
  const Bytes sector = Sector(0, 0, 1, 2, 0, StampedSector(0, 0, 1, 512));
  Bytes badHeader = Header();
  // Changes the low byte of the stored CRC and leaves the fields as they were.
  badHeader[10] ^= 1;
  // Wraps an encoded block in a file of one sector with id 1 and size code 1, so 256 bytes are
  // wanted. The check byte is simply 0: these blocks are refused before it would be compared.
  auto withBlock = [](const Bytes& block) {
    const auto n = block.size();
    return Header() + TrackHeader(1, 0, 0) +
           Bytes{0, 0, 1, 1, 0, 0, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)} + block + kEnd;
  };
  struct Case {
    const char* what;
    Bytes file;
    std::string problem;
  };
  // Each file is sound up to the fault it is named for, so the message shows which test stopped
  // it. The old advanced compression is refused by its version, so the three bytes after that
  // header need not be a real stream. The comment claims 50 bytes and has one. Against the 256
  // bytes wanted, 129 pairs give 258 and 127 give 254. Where the track header says cylinder 5 and
  // the sector header 0, the message follows the track.
  const Case cases[] = {
      {"another signature", Bytes{'T', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "is not a TeleDisk file (it does not begin with \"TD\" or \"td\")"},
      {"a header failing its check", badHeader + TrackHeader(1, 0, 0) + sector + kEnd,
       "is not a TeleDisk file (its header fails its check)"},
      {"a header cut short", Bytes{'T', 'D', 0, 0}, "is cut short inside its header"},
      {"the second volume of a set", Header("TD", 21, 0, 1) + kEnd,
       "is volume 2 of a multi-volume TeleDisk set, which cannot be read on its own"},
      {"TeleDisk 1.x's advanced compression", Header("td", 15) + Bytes{1, 2, 3},
       "was made with the advanced compression of TeleDisk before 2.0, which cannot be read"},
      {"no end mark", Header() + TrackHeader(1, 0, 0) + sector,
       "is cut short before its end mark (a volume of a multi-volume set, or truncated)"},
      {"no end mark, compressed", Header("td") + EncodeLzhuf(TrackHeader(1, 0, 0) + sector),
       "is cut short before its end mark (a volume of a multi-volume set, or truncated)"},
      {"a comment cut short", Header("TD", 21, 0x80) + Bytes{0, 0, 50, 0, 96, 1, 1, 0, 0, 0, 'x'},
       "is cut short inside its comment"},
      {"head 2", Header() + TrackHeader(1, 0, 2) + sector + kEnd,
       "names head 2 in track record 1; a floppy has heads 0 and 1"},
      {"a sector header cut short", Header() + TrackHeader(2, 5, 1) + sector + Bytes{5, 1, 2},
       "is cut short inside the track of cylinder 5 head 1"},
      {"a data block cut short", Header() + TrackHeader(1, 5, 1) + Bytes(sector.begin(), sector.end() - 9),
       "is cut short inside the track of cylinder 5 head 1"},
      {"an empty data block", withBlock({}), "has an empty data block for sector 1 of cylinder 0 head 0"},
      {"an unknown encoding", withBlock({3, 0, 0}),
       "has a data block of unknown encoding 3 for sector 1 of cylinder 0 head 0"},
      {"raw data too short", withBlock(Bytes{0} + Bytes(255, 'x')),
       "has a corrupt data block for sector 1 of cylinder 0 head 0"},
      {"pairs too many", withBlock({1, 129, 0, 'a', 'b'}),
       "has a corrupt data block for sector 1 of cylinder 0 head 0"},
      {"pairs too few", withBlock({1, 127, 0, 'a', 'b'}), "has a corrupt data block for sector 1 of cylinder 0 head 0"},
      {"a run past the sector", withBlock({2, 1, 129, 'a', 'b'}),
       "has a corrupt data block for sector 1 of cylinder 0 head 0"},
      {"a run of 2^15-byte blocks", withBlock({2, 15, 1, 'a', 'b'}),
       "has a corrupt data block for sector 1 of cylinder 0 head 0"},
      {"a run cut short", withBlock({2, 0, 10, 'a'}), "has a corrupt data block for sector 1 of cylinder 0 head 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Problem(c.file), c.problem) << c.what;
}

TEST(Td0Reader, AFileCutAnywhereIsRefused) {
  // Kept small, with 128-byte sectors, because the file is parsed again for each place it is cut.
  DiskToWrite disk = RegularDisk(2, 2, 2, 128);
  // Lets some of the cuts fall around a sector header that has no data block after it.
  SectorOf(disk, 1, 0, 2).status = S::kNoData;
  for (bool advanced : {false, true}) {
    Td0WriteOptions options;
    options.advancedCompression = advanced;
    options.comment = "a comment";
    const Bytes file = WriteTd0(disk, options);
    // Every cut before the end record's first byte (0xFF); in a compressed
    // file the last four bytes hold the end record's bits and some before.
    const std::size_t endRecord = advanced ? 4 : 3;
    ExpectEveryCutRefused(&ParseTd0, Bytes(file.begin(), file.end() - endRecord), {});
  }
}

TEST(Td0Reader, RecognisesTeleDiskFilesOnly) {
  const Bytes header = Header();
  Bytes badHeader = header;
  // Byte 3 is one the CRC covers, so here a field is damaged and the stored CRC is not.
  badHeader[3] ^= 1;
  struct Case {
    const char* what;
    Bytes head;
    bool recognised;
  };
  // The 11-byte head is one short of a whole header, so its CRC cannot be checked in full. The
  // empty one must be turned down before any byte is looked at.
  const Case cases[] = {
      {"normal compression", Header("TD"), true},
      {"advanced compression", Header("td"), true},
      {"a header failing its check", badHeader, false},
      {"a header cut short", Bytes(header.begin(), header.begin() + 11), false},
      {"ImageDisk", Bytes{'I', 'M', 'D', ' ', '1', '.', '1', '8', ':', ' ', '0', '1'}, false},
      {"nothing", {}, false},
  };
  // The path has no extension, since recognition goes by the bytes alone.
  for (const Case& c : cases) EXPECT_EQ(RecogniseTd0("disk", c.head), c.recognised) << c.what;
}

TEST(Td0Reader, OpenNamesTheFileInItsError) {
  ScopedTempDir dir;
  // The track header promises one sector and the file ends there, so the parser stops at the first
  // sector header.
  WriteWholeFile(dir / "cut.td0", Header() + TrackHeader(1, 0, 0));
  std::string error, warning;
  EXPECT_FALSE(OpenTd0(dir / "cut.td0", {}, &error, &warning));
  // The path in quotes comes first and the parser's text follows, making one sentence.
  EXPECT_EQ(error, "'" + (dir / "cut.td0") + "' is cut short inside the track of cylinder 0 head 0");
  EXPECT_EQ(warning, "");
}

}  // namespace
