/*
 * Checks the CopyQM reader against files built in memory by WriteCqm from images whose sectors
 * carry a stamp of their place, so a sector put in the wrong spot shows up as a mismatch. Good
 * files are served as a disk and compared sector by sector, along with geometry and notes; damaged
 * ones come from changing or cutting the bytes of a good file. One test goes through OpenCqm and a
 * real file in a temporary directory.
 */
#include "media/archive/cqm_reader.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "media/archive/cqm_writer.h"
#include "testing/archive_disks.h"
#include "testing/temp_dir.h"

namespace {

using S = SectorStatus;
using Bytes = std::vector<std::uint8_t>;

// A raw image of the layout, every sector stamped with its place.
Bytes StampedImage(const CqmLayout& l) {
  Bytes image;
  // Covers the whole disk, not just usedCylinders, so the writer is handed stamped data for the
  // cylinders it must leave out.
  for (int c = 0; c < l.cylinders; ++c) {
    for (int h = 0; h < l.heads; ++h) {
      for (int s = 0; s < l.sectorsPerTrack; ++s) {
        const Bytes sector = StampedSector(c, h, l.firstSector + s, l.sectorSize);
        image.insert(image.end(), sector.begin(), sector.end());
      }
    }
  }
  return image;
}

std::unique_ptr<ArchiveSectorSource> ServeCqm(const Bytes& file) {
  std::string problem;
  auto source = Serve(&ParseCqm, file, &problem);
  EXPECT_TRUE(source) << problem;
  return source;
}

// Every sector of the first `cylinders` reads kGood with its stamp.
void ExpectStampedSectors(SectorSource& source, const CqmLayout& l, int cylinders) {
  // Mismatches are counted and checked once, so a broken reader gives one failure and not one per
  // sector. Sectors are read back by position from 0 while the stamp uses the recorded id:
  // position 0 carries stamp 1 when ids start at 1.
  int mismatches = 0;
  for (int c = 0; c < cylinders; ++c) {
    for (int h = 0; h < l.heads; ++h) {
      for (int s = 0; s < l.sectorsPerTrack; ++s) {
        mismatches +=
            ReadBack(source, c, h, s) != Expect(S::kGood, StampedSector(c, h, l.firstSector + s, l.sectorSize));
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(CqmReader, ReadsEverySectorAsGood) {
  struct Case {
    const char* what;
    CqmLayout layout;
  };
  const Case cases[] = {
      {"1.44 MB", {512, 18, 2, 80, 80, 1, true}},
      {"360 KB, one side", {512, 9, 1, 40, 40, 1, true}},
      {"1 KB sectors numbered from 0", {1024, 5, 2, 12, 12, 0, true}},
      {"an old image without a data CRC", {512, 9, 2, 12, 12, 1, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CqmLayout& l = c.layout;
    auto source = ServeCqm(WriteCqm(StampedImage(l), l, "a comment"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Geometry(), (DiskGeometry{l.heads, l.cylinders, l.sectorsPerTrack, l.sectorSize}));
    // No notes means that the CRC of the expanded data matched the stored one, or that none was
    // stored.
    EXPECT_TRUE(source->Notes().empty());
    ExpectStampedSectors(*source, l, l.cylinders);
  }
}

TEST(CqmReader, CylindersLeftOutReadAsUnreadable) {
  const CqmLayout l = {512, 9, 2, 80, 30, 1, true};
  auto source = ServeCqm(WriteCqm(StampedImage(l), l));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Geometry(), (DiskGeometry{2, 80, 9, 512}));
  ExpectStampedSectors(*source, l, 30);
  // The first and the last sector left out, so both ends of the gap are checked.
  EXPECT_EQ(ReadBack(*source, 30, 0, 0), Expect(S::kNoData));
  EXPECT_EQ(ReadBack(*source, 79, 1, 8), Expect(S::kNoData));
  EXPECT_EQ(source->Notes(),
            std::vector<std::string>{
                "cylinders 30-79 are not in the image (CopyQM leaves unused ones out) and read as unreadable"});
}

TEST(CqmReader, DataFailingTheArchivesCheckIsReadAndNoted) {
  const CqmLayout l = {512, 9, 2, 2, 2, 1, true};
  // The byte is changed after WriteCqm has stored the CRC, so the header still holds the value for
  // the old data.
  Bytes file = WriteCqm(StampedImage(l), l);
  // The first literal run starts after the 133-byte header and its length;
  // change the first byte of sector 1.
  file[133 + 2] ^= 0x20;
  auto source = ServeCqm(file);
  ASSERT_TRUE(source);
  Bytes changed = StampedSector(0, 0, 1, 512);
  changed[0] ^= 0x20;
  EXPECT_EQ(ReadBack(*source, 0, 0, 0), Expect(S::kGood, changed));
  EXPECT_EQ(source->Notes(),
            std::vector<std::string>{"its data fails the archive's own check (the sectors are read as they are)"});
}

TEST(CqmReader, RefusesWhatNoCopyQmFileHolds) {
  const CqmLayout l = {512, 9, 2, 2, 2, 1, true};
  const Bytes good = WriteCqm(StampedImage(l), l);
  // `good` with the header's `bytes`-byte field at `at` set to `value` (and its sum mended).
  auto withHeader = [&](std::size_t at, unsigned value, int bytes = 2) {
    Bytes file = good;
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<std::uint8_t>(value >> 8 * i);
    // The sum byte is zeroed before adding up, or its old value would count too. When the rest
    // already sums to a multiple of 256, the 256 left over becomes 0 in the cast.
    file[0x84] = 0;
    file[0x84] = static_cast<std::uint8_t>(256 - std::accumulate(file.begin(), file.begin() + 133, 0u) % 256);
    return file;
  };
  Bytes badSum = good;
  badSum[0x20] ^= 1;
  // The good file has no comment, so the two zero bytes after the header are read as the first run
  // length.
  Bytes zeroRun = Bytes(good.begin(), good.begin() + 133);
  zeroRun.insert(zeroRun.end(), {0, 0, 'x'});
  struct Case {
    const char* what;
    Bytes file;
    std::string problem;
  };
  // Where a header field is changed, the sum is mended so that the parse gets past the header
  // check and fails on the field itself. The three-byte file shows that the signature is judged
  // before the length. A comment of 65535 bytes is longer than the whole file.
  const Case cases[] = {
      {"another signature", Bytes{'C', 'Q', 0x13}, "is not a CopyQM file (it does not begin with \"CQ\" 0x14)"},
      {"a header cut short", Bytes(good.begin(), good.begin() + 132), "is cut short inside its header"},
      {"a header failing its sum", badSum, "is not a CopyQM file (its header fails its check)"},
      {"sectors of 384 bytes", withHeader(0x03, 384), "has sectors of 384 bytes, which no floppy disk has"},
      {"3 heads", withHeader(0x12, 3), "gives the disk 3 heads"},
      {"no sectors per track", withHeader(0x10, 0), "gives tracks no sectors"},
      {"ids past 255", withHeader(0x71, 250, 1),
       "gives tracks sectors 251 to 259, which do not fit the sector ids 0-255"},
      {"no cylinders held", withHeader(0x5A, 0, 1), "holds no sectors"},
      {"a comment cut short", withHeader(0x6F, 0xFFFF), "is cut short inside its comment"},
      {"data cut short", Bytes(good.begin(), good.end() - 1), "is cut short inside the data of cylinder 1 head 1"},
      {"a run of no bytes", zeroRun, "has a run of no bytes in its data: corrupt"},
  };
  for (const Case& c : cases) {
    RecordedDisk disk;
    std::string problem;
    EXPECT_FALSE(ParseCqm(c.file, disk, &problem)) << c.what;
    EXPECT_EQ(problem, c.problem) << c.what;
  }
}

TEST(CqmReader, AFileCutAnywhereIsRefused) {
  const CqmLayout l = {128, 4, 2, 2, 2, 1, true};
  // Sixteen sectors of 128 bytes keep the file small, and the comment gives cuts a place to fall
  // between header and data.
  ExpectEveryCutRefused(&ParseCqm, WriteCqm(StampedImage(l), l, "hello"), {});
}

TEST(CqmReader, RecognisesCopyQmFilesOnly) {
  const CqmLayout l = {512, 9, 2, 1, 1, 1, true};
  const Bytes good = WriteCqm(StampedImage(l), l);
  Bytes badSum = good;
  badSum[7] ^= 1;
  struct Case {
    const char* what;
    Bytes head;
    bool recognised;
  };
  const Case cases[] = {
      {"CopyQM", Bytes(good.begin(), good.begin() + 4096), true},
      {"a header failing its sum", badSum, false},
      {"a header cut short", Bytes(good.begin(), good.begin() + 132), false},
      {"TeleDisk", Bytes{'T', 'D', 0, 0xC6, 0x15, 2, 4, 0, 0, 2, 0xC5, 0x25}, false},
      {"nothing", {}, false},
  };
  // The name has no extension: recognition rests on the bytes alone.
  for (const Case& c : cases) EXPECT_EQ(RecogniseCqm("disk", c.head), c.recognised) << c.what;
}

TEST(CqmReader, OpenNamesTheFileInItsWarning) {
  ScopedTempDir dir;
  const CqmLayout l = {512, 9, 2, 80, 40, 1, true};
  WriteWholeFile(dir / "used.cqm", WriteCqm(StampedImage(l), l));
  std::string error, warning;
  ASSERT_TRUE(OpenCqm(dir / "used.cqm", {}, &error, &warning)) << error;
  // The warning is the quoted path, then the note; holding 40 of 80 cylinders leaves out 40-79.
  EXPECT_EQ(warning,
            "'" + (dir / "used.cqm") +
                "': cylinders 40-79 are not in the image (CopyQM leaves unused ones out) and read as unreadable");
}

}  // namespace
