// scrivlet-cli reading flux images end to end: the text it writes from a
// clean flux image is the text it writes from the raw image, and damaged
// sectors come back with --damaged-sectors=keep.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "testing/flux_test_disk.h"
#include "testing/temp_dir.h"

namespace {

constexpr std::uint16_t kCylinders = 4;  // the sample disk's text lies in its first four cylinders
constexpr std::size_t kSector = 512;

struct Result {
  int status = -1;
  std::string out, err;
};

class FluxCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    const std::string sample = ReadWholeFile(std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-disk.img");
    ASSERT_EQ(sample.size(), 1474560u);
    disk_.assign(sample.begin(), sample.end());
    std::vector<std::uint8_t> head(disk_.begin(), disk_.begin() + kCylinders * 2 * 18 * kSector);
    WriteWholeFile(dir_ / "disk.img", head);
  }

  // Renders the sample's first cylinders with `damage` as an SCP image, an
  // HFE image and a folder of KryoFlux streams.
  void Render(const DamageMap& damage) {
    FluxRenderOptions options;
    const auto layout = *LayoutForImageSize(disk_.size());
    ScpWriter scp(options.revolutions);
    HfeWriter hfe(3, layout.cellNs);
    std::filesystem::create_directories(dir_ / "streams");
    RenderDisk(disk_, layout, 0, kCylinders - 1, damage, options,
               [&](std::uint16_t c, std::uint16_t h, const RenderedTrack& t) {
                 scp.AddTrack(c, h, t);
                 hfe.AddTrack(c, h, t);
                 WriteWholeFile(dir_ / "streams/" + KryoFluxFileName(c, h), KryoFluxStreamBytes(t));
               });
    WriteWholeFile(dir_ / "disk.scp", scp.Bytes());
    WriteWholeFile(dir_ / "disk.hfe", hfe.Bytes());
  }

  Result Run(const std::string& args) {
    Result r;
    const std::string cmd =
        std::string(SCRIVLET_CLI_PATH) + " " + args + " >" + dir_ / "stdout" + " 2>" + dir_ / "stderr";
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadWholeFile(dir_ / "stdout");
    r.err = ReadWholeFile(dir_ / "stderr");
    return r;
  }

  // Bytes of each status in a GNU ddrescue mapfile.
  std::map<char, long> MapfileBytes(const std::string& path) {
    std::map<char, long> bytes;
    std::istringstream in(ReadWholeFile(path));
    std::string line;
    bool position = true;  // the first line that is not a comment is the current position
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      if (position) {
        position = false;
        continue;
      }
      std::istringstream fields(line);
      std::string at, size;
      char status = 0;
      fields >> at >> size >> status;
      bytes[status] += std::stol(size, nullptr, 16);
    }
    return bytes;
  }

  ScopedTempDir dir_;
  std::vector<std::uint8_t> disk_;
};

TEST_F(FluxCliTest, ACleanFluxImageGivesTheRawImagesText) {
  Render({});
  for (const std::string labels : {"", "--label-sectors "}) {
    const Result raw = Run("--quiet --geometry=4/2/18 " + labels + dir_ / "disk.img" + " " + dir_ / "raw.txt");
    ASSERT_EQ(raw.status, 0) << raw.err;
    const std::string expected = ReadWholeFile(dir_ / "raw.txt");
    ASSERT_GT(expected.size(), 10000u);
    for (const std::string source : {"disk.scp", "disk.hfe", "streams", "streams/track02.1.raw"}) {
      SCOPED_TRACE(labels + source);
      const Result r = Run("--quiet " + labels + dir_ / source + " " + dir_ / "flux.txt");
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, raw.out);  // the same summary
      EXPECT_TRUE(ReadWholeFile(dir_ / "flux.txt") == expected);
    }
  }
}

TEST_F(FluxCliTest, KeepingDamagedSectorsVotesAcrossRevolutions) {
  // Sectors 33-41 (the garden log and the Declaration, on cylinder 0,
  // head 1 and cylinder 1, head 0): misread on every revolution, each at
  // other bits, so the vote repairs them; two are wrong on every revolution
  // alike, so they stay damaged, and their data is kept.
  DamageMap damage;
  for (std::uint8_t r = 16; r <= 18; ++r) {
    SectorDamage d;
    d.kind = DamageKind::kFlippedBits;
    d.revolutions = 0b111;
    for (int rev = 0; rev < 3; ++rev) d.flips[rev] = {{static_cast<std::size_t>(40 + 90 * rev), 0x20}};
    damage[{0, 1, r}] = d;
  }
  for (std::uint8_t r : {std::uint8_t{2}, std::uint8_t{5}}) {
    SectorDamage d;
    d.kind = DamageKind::kBadEverywhere;
    d.bits = {{300, 0x20}};
    damage[{1, 0, r}] = d;
  }
  Render(damage);
  const std::string scp = dir_ / "disk.scp";
  const Result skipped = Run("--quiet --write-mapfile=" + dir_ / "skip.map " + scp + " " + dir_ / "skip.txt");
  ASSERT_EQ(skipped.status, 0) << skipped.err;
  const Result kept =
      Run("--quiet --damaged-sectors=keep --write-mapfile=" + dir_ / "keep.map " + scp + " " + dir_ / "keep.txt");
  ASSERT_EQ(kept.status, 0) << kept.err;

  // By default the damaged sectors fail and end their tracks.
  const std::string text = ReadWholeFile(dir_ / "keep.txt");
  const std::string declaration = "When in the Course of human events";
  EXPECT_EQ(ReadWholeFile(dir_ / "skip.txt").find(declaration), std::string::npos);
  EXPECT_NE(text.find(declaration), std::string::npos);
  EXPECT_GT(text.size(), ReadWholeFile(dir_ / "skip.txt").size() + 2000);
  // Kept, every sector is read: the voted ones as good, the two bad ones as damaged.
  const auto keptMap = MapfileBytes(dir_ / "keep.map");
  EXPECT_EQ(keptMap.at('-'), 2 * static_cast<long>(kSector));
  EXPECT_EQ(keptMap.count('?'), 0u);
  const auto skippedMap = MapfileBytes(dir_ / "skip.map");
  EXPECT_GT(skippedMap.at('?'), 0);
}

TEST_F(FluxCliTest, ABrokenFluxImageIsOneLineAndExitStatus2) {
  Render({});
  std::string scp = ReadWholeFile(dir_ / "disk.scp");
  scp.resize(scp.size() / 2);
  WriteWholeFile(dir_ / "cut.scp", scp);
  struct Case {
    std::string args, error;
  };
  const std::vector<Case> cases = {
      {dir_ / "cut.scp",
       "scrivlet-cli: '" + dir_ / "cut.scp" + "' is a truncated SCP image (track 4 revolution 0 is cut off)\n"},
      {"--format=scp " + dir_ / "disk.img", "scrivlet-cli: '" + dir_ / "disk.img" + "' is not an SCP image\n"},
      {"--format=hfe " + dir_ / "disk.scp", "scrivlet-cli: '" + dir_ / "disk.scp" + "' is not an HFE image\n"},
      {"--format=kryoflux " + dir_ / "disk.img",
       "scrivlet-cli: '" + dir_ / "disk.img" + "' is not a KryoFlux stream file (trackNN.S.raw)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = Run("--quiet " + c.args + " " + dir_ / "out.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.error);
  }
}

}  // namespace
