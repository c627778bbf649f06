// Archives another tool wrote, read against the raw image they were made
// from: libdsk's dsktrans writes ImageDisk, TeleDisk and CopyQM files of a
// raw image. It also reads our TeleDisk files with advanced compression,
// which checks our LZHUF coder against a decoder made for TeleDisk's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/archive/cqm_reader.h"
#include "media/archive/imd_reader.h"
#include "media/archive/td0_reader.h"
#include "media/archive/td0_writer.h"
#include "testing/archive_disks.h"
#include "testing/temp_dir.h"

namespace {

using S = SectorStatus;
using Bytes = std::vector<std::uint8_t>;

const std::string kTextDisk = std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-disk.img";

Bytes ReadBytes(const std::string& path) {
  const std::string s = ReadWholeFile(path);
  return Bytes(s.begin(), s.end());
}

struct Format {
  const char* dsktransType;
  bool (*recognise)(const std::string&, std::span<const std::uint8_t>);
  std::unique_ptr<SectorSource> (*open)(const std::string&, const MediaOptions&, std::string*, std::string*);
};

const Format kImd = {"imd", &RecogniseImd, &OpenImd};
const Format kTd0 = {"tele", &RecogniseTd0, &OpenTd0};
const Format kCqm = {"copyqm", &RecogniseCqm, &OpenCqm};

// Every sector of `source` reads kGood and equals the raw image's.
void ExpectSameAsRaw(SectorSource& source, const Bytes& raw) {
  const DiskGeometry g = source.Geometry();
  ASSERT_EQ(ByteCount(g), raw.size());
  std::vector<std::uint8_t> sector(g.BytesPerSector);
  int differing = 0;
  for (std::uint16_t c = 0; c < g.Cylinders; ++c) {
    for (std::uint16_t h = 0; h < g.Heads; ++h) {
      for (std::uint16_t s = 0; s < g.SectorsPerTrack; ++s) {
        const S status = source.ReadSector(c, h, s, 0, sector.data());
        const std::size_t at = std::size_t{ImageSectorNumber(g, c, h, s)} * g.BytesPerSector;
        differing += status != S::kGood || std::memcmp(sector.data(), raw.data() + at, g.BytesPerSector) != 0;
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(PeerArchives, DsktransArchivesOfATextDiskReadAsItsRawImage) {
  struct Case {
    const char* what;
    Format format;
    std::size_t bytes;       // of the sample disk, from its start
    const char* dsktransFormat;
    DiskGeometry geometry;
  };
  const Case cases[] = {
      {"1.44 MB ImageDisk", kImd, 1474560, "pcw1440", {2, 80, 18, 512}},
      {"1.44 MB TeleDisk", kTd0, 1474560, "pcw1440", {2, 80, 18, 512}},
      {"1.44 MB CopyQM", kCqm, 1474560, "pcw1440", {2, 80, 18, 512}},
      {"720 KB ImageDisk", kImd, 737280, "pcw720", {2, 80, 9, 512}},
  };
  const Format formats[] = {kImd, kTd0, kCqm};
  ScopedTempDir dir;
  const Bytes textDisk = ReadBytes(kTextDisk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes raw(textDisk.begin(), textDisk.begin() + static_cast<std::ptrdiff_t>(c.bytes));
    WriteWholeFile(dir / "disk.img", raw);
    // Named as none of them: recognised by content.
    const std::string archive = dir / "archive.bin";
    ASSERT_TRUE(Dsktrans(std::string("-itype raw -otype ") + c.format.dsktransType + " -format " + c.dsktransFormat +
                         " " + (dir / "disk.img") + " " + archive));
    const Bytes head = ReadBytes(archive);
    for (const Format& f : formats) {
      EXPECT_EQ(f.recognise(archive, std::span(head).first(std::min(head.size(), kRecogniseBytes))),
                f.open == c.format.open)
          << "recognised as " << f.dsktransType;
    }
    std::string error, warning;
    auto source = c.format.open(archive, {}, &error, &warning);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(source->Geometry(), c.geometry);
    ExpectSameAsRaw(*source, raw);
  }
}

TEST(PeerArchives, LibdskReadsOurAdvancedCompression) {
  // Our TeleDisk file of the text disk, advanced compression, with one
  // sector read with a CRC error and one without data; dsktrans turns it
  // back into a raw image.
  const Bytes raw = ReadBytes(kTextDisk);
  DiskToWrite disk;
  for (int c = 0; c < 80; ++c) {
    for (int h = 0; h < 2; ++h) {
      TrackToWrite track;
      track.cylinder = static_cast<std::uint8_t>(c);
      track.head = static_cast<std::uint8_t>(h);
      for (int id = 1; id <= 18; ++id) {
        SectorToWrite s;
        s.id = static_cast<std::uint8_t>(id);
        const auto at = static_cast<std::ptrdiff_t>(((c * 2 + h) * 18 + id - 1) * 512);
        s.data.assign(raw.begin() + at, raw.begin() + at + 512);
        track.sectors.push_back(s);
      }
      disk.push_back(track);
    }
  }
  SectorOf(disk, 2, 1, 15).status = S::kCrcError;  // sector 104
  SectorOf(disk, 2, 1, 16).status = S::kNoData;    // sector 105
  Td0WriteOptions options;
  options.advancedCompression = true;
  ScopedTempDir dir;
  WriteWholeFile(dir / "disk.td0", WriteTd0(disk, options));
  // It reports the two damaged sectors in its exit status.
  Dsktrans("-stubborn -itype tele -otype raw " + (dir / "disk.td0") + " " + (dir / "back.img"));
  const Bytes back = ReadBytes(dir / "back.img");
  ASSERT_EQ(back.size(), raw.size());
  std::vector<int> differing;
  for (int sector = 0; sector < 2880; ++sector) {
    if (std::memcmp(back.data() + sector * 512, raw.data() + sector * 512, 512) != 0) differing.push_back(sector);
  }
  EXPECT_EQ(differing, std::vector<int>{105});
}

}  // namespace
