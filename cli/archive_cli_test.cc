// Runs scrivlet-cli end to end on sector archives: archives another tool
// wrote scan exactly as their raw image does, and the damaged ImageDisk
// sample scans under each reading option as the rules say.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/archive/imd_reader.h"
#include "media/ddrescue_mapfile.h"
#include "media/sector_source.h"
#include "testing/archive_disks.h"
#include "testing/temp_dir.h"

namespace {

struct Result {
  int status = -1;
  std::string out, err, text;  // the recovered text without its banner
};

class ArchiveCliTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(tmp_.path().empty()); }

  // Runs scrivlet-cli with `args` then SOURCE and an output file.
  Result Scan(const std::string& args, const std::string& source) {
    Result r;
    const std::string out = tmp_ / "out.txt";
    const std::string command = std::string(SCRIVLET_CLI_PATH) + " " + args + " " + source + " " + out + " >" +
                                (tmp_ / "stdout") + " 2>" + (tmp_ / "stderr");
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadWholeFile(tmp_ / "stdout");
    r.err = ReadWholeFile(tmp_ / "stderr");
    r.text = ReadWholeFile(out);
    if (r.text.size() >= 63) r.text.erase(0, 63);
    return r;
  }

  ScopedTempDir tmp_;
};

const std::string kSamples = std::string(SCRIVLET_SOURCE_DIR) + "/samples";

TEST_F(ArchiveCliTest, ArchivesLibdskWroteScanAsTheirRawImage) {
  struct Case {
    const char* what;
    const char* type;
    std::size_t bytes;  // of the sample disk, from its start
    const char* layout;
  };
  const Case cases[] = {
      {"1.44 MB ImageDisk", "imd", 1474560, "pcw1440"},
      {"1.44 MB TeleDisk", "tele", 1474560, "pcw1440"},
      {"1.44 MB CopyQM", "copyqm", 1474560, "pcw1440"},
      {"720 KB ImageDisk", "imd", 737280, "pcw720"},
  };
  const std::string textDisk = ReadWholeFile(kSamples + "/damaged-disk.img");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string raw = tmp_ / "disk.img";
    WriteWholeFile(raw, textDisk.substr(0, c.bytes));
    const std::string archive = tmp_ / "archive";  // recognised by content
    ASSERT_TRUE(
        Dsktrans(std::string("-itype raw -otype ") + c.type + " -format " + c.layout + " " + raw + " " + archive));
    for (const char* labels : {"", "--label-sectors"}) {
      SCOPED_TRACE(*labels ? "with sector labels" : "without sector labels");
      const Result fromRaw = Scan(std::string("--quiet ") + labels, raw);
      const Result fromArchive = Scan(std::string("--quiet ") + labels, archive);
      ASSERT_EQ(fromArchive.status, 0) << fromArchive.err;
      EXPECT_EQ(fromArchive.err, "");
      EXPECT_GT(fromRaw.text.size(), 10000u);
      EXPECT_TRUE(fromArchive.text == fromRaw.text) << "the recovered texts differ";
      EXPECT_EQ(fromArchive.out, fromRaw.out);
    }
  }
}

// The damaged sample's sectors, by image number: how ImageDisk read them.
std::vector<SectorStatus> SampleStatuses(std::string& image) {
  std::string error;
  auto source = OpenImd(kSamples + "/damaged-text.imd", {}, &error, nullptr);
  EXPECT_TRUE(source) << error;
  if (!source) return {};
  const DiskGeometry g = source->Geometry();
  std::vector<SectorStatus> statuses(SectorCount(g));
  image.assign(ByteCount(g), '\0');
  for (std::uint16_t c = 0; c < g.Cylinders; ++c) {
    for (std::uint16_t h = 0; h < g.Heads; ++h) {
      for (std::uint16_t s = 0; s < g.SectorsPerTrack; ++s) {
        const std::uint32_t n = ImageSectorNumber(g, c, h, s);
        auto* out = reinterpret_cast<std::uint8_t*>(image.data()) + std::size_t{n} * g.BytesPerSector;
        statuses[n] = source->ReadSector(c, h, s, 0, out);
      }
    }
  }
  return statuses;
}

TEST_F(ArchiveCliTest, TheDamagedSampleScansAsTheRulesSay) {
  // The rules, as a raw image of what was read and a ddrescue mapfile of
  // what fails: a sector without data always fails, a damaged one unless
  // kept. The scan of the archive must recover what the scan of that pair
  // recovers, and its mapfile must mark the sectors the rules say.
  std::string image;
  const std::vector<SectorStatus> statuses = SampleStatuses(image);
  ASSERT_EQ(statuses.size(), 1440u);
  WriteWholeFile(tmp_ / "sample.img", image);
  for (bool keep : {false, true}) {
    for (bool everySector : {false, true}) {
      SCOPED_TRACE(std::string(keep ? "keeping" : "skipping") + " damaged sectors, " +
                   (everySector ? "reading every sector" : "ending a track at a failure"));
      std::string fails, expectedMarks(1440, '?');
      for (SectorStatus s : statuses) {
        fails += s == SectorStatus::kNoData || (s == SectorStatus::kCrcError && !keep) ? '-' : '+';
      }
      // The marks of the scan's own mapfile: head by head, cylinder by
      // cylinder, a track read up to its first failure unless every sector is read.
      for (int h = 0; h < 2; ++h) {
        for (int c = 0; c < 80; ++c) {
          for (int s = 0; s < 9; ++s) {
            const int n = (c * 2 + h) * 9 + s;
            expectedMarks[n] = statuses[n] == SectorStatus::kGood ? '+' : '-';
            if (fails[n] == '-' && !everySector) break;
          }
        }
      }
      WriteWholeFile(tmp_ / "fails.map", DdrescueMapfile::FromSectors(fails, 512).Serialize({}));
      const std::string options = std::string("--quiet") + (keep ? " --damaged-sectors=keep" : "") +
                                  (everySector ? " --read-every-sector" : "");
      const Result expected = Scan(options + " --mapfile=" + (tmp_ / "fails.map"), tmp_ / "sample.img");
      const Result archive = Scan(options + " --write-mapfile=" + (tmp_ / "scan.map"), kSamples + "/damaged-text.imd");
      ASSERT_EQ(archive.status, 0) << archive.err;
      EXPECT_EQ(archive.err, "");
      EXPECT_TRUE(archive.text == expected.text) << "the recovered texts differ";
      EXPECT_EQ(archive.out, expected.out);

      std::string error;
      const auto written = DdrescueMapfile::Load(tmp_ / "scan.map", &error);
      ASSERT_TRUE(written) << error;
      std::string marks;
      for (const DdrescueMapfile::Block& b : written->Blocks()) marks.append(b.size / 512, b.status);
      EXPECT_EQ(marks, expectedMarks);
    }
  }
}

TEST_F(ArchiveCliTest, KeepingDamagedSectorsGetsTheSamplesTextBack) {
  const std::string sample = kSamples + "/damaged-text.imd";
  const Result skipped = Scan("--quiet", sample);
  const Result kept = Scan("--quiet --damaged-sectors=keep", sample);
  ASSERT_EQ(kept.status, 0) << kept.err;
  // Sector 18, the first of its track, failed its CRC with the end of the
  // Constitution's Article I, Section 2 in it.
  const std::string inSector18 = "Writs of Election to fill such Vacancies";
  EXPECT_EQ(skipped.text.find(inSector18), std::string::npos);
  EXPECT_NE(kept.text.find(inSector18), std::string::npos);
}

// An archive records its own layout: --geometry, which is for raw images,
// changes nothing and says so.
TEST_F(ArchiveCliTest, GeometryIsNotUsedOnAnArchiveAndSaysSo) {
  const std::string sample = kSamples + "/damaged-text.imd";
  const Result plain = Scan("--quiet", sample);
  const Result told = Scan("--quiet --geometry=40/1/8", sample);
  ASSERT_EQ(told.status, 0) << told.err;
  EXPECT_EQ(told.err, "scrivlet-cli: warning: --geometry is not used: '" + sample +
                          "' (ImageDisk sector archive) records its own layout\n");
  EXPECT_EQ(told.text, plain.text);
}

TEST_F(ArchiveCliTest, AnArchiveThatCannotBeReadStopsTheScanWithOneLine) {
  const std::string imd = ReadWholeFile(kSamples + "/damaged-text.imd");
  WriteWholeFile(tmp_ / "cut.imd", imd.substr(0, 3000));
  struct Case {
    std::string args, source;
    std::string err;
  };
  const Case cases[] = {
      {"", tmp_ / "cut.imd",
       "scrivlet-cli: '" + (tmp_ / "cut.imd") + "' is cut short inside the track of cylinder 0 head 1\n"},
      {"--format=td0", kSamples + "/damaged-text.imd",
       "scrivlet-cli: '" + kSamples +
           "/damaged-text.imd' is not a TeleDisk file (it does not begin with \"TD\" or \"td\")\n"},
      {"--format=cqm", kSamples + "/damaged-disk.img",
       "scrivlet-cli: '" + kSamples + "/damaged-disk.img' is not a CopyQM file (it does not begin with \"CQ\" 0x14)\n"},
  };
  for (const Case& c : cases) {
    const Result r = Scan(c.args, c.source);
    EXPECT_EQ(r.status, 2) << c.source;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
