// Flux another tool wrote, read against the raw image it was made from:
// Greaseweazle's host tools wrote SCP, HFE (versions 1 and 3) and KryoFlux
// streams of a 720 KB text disk, some of them of a few cylinders only (see
// the README beside them). The files stay in the shared fixtures folder
// beside the checkout; without it these tests are skipped, saying where
// they looked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "media/flux/flux_formats.h"
#include "testing/temp_dir.h"

namespace {

const std::string kPeerFlux = std::string(SCRIVLET_SOURCE_DIR) + "/../shared/fixtures/peer-flux";
constexpr DiskGeometry k720{2, 80, 9, 512};

struct PeerFile {
  const char* name;
  std::unique_ptr<SectorSource> (*open)(const std::string&, const MediaOptions&, std::string*, std::string*);
  std::uint16_t cylinders;  // those it holds, from 0
};

const PeerFile kPeerFiles[] = {
    {"gw-c0-9.scp", &OpenScp, 10},
    {"gw-full.hfe", &OpenHfe, 80},
    {"gw-full-v3.hfe", &OpenHfe, 80},
    {"kf", &OpenKryoFlux, 5},
};

class PeerFluxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kPeerFlux + "/text-720.img")) {
      GTEST_SKIP() << "the peer flux fixtures are not at " << kPeerFlux;
    }
    const std::string raw = ReadWholeFile(kPeerFlux + "/text-720.img");
    raw_.assign(raw.begin(), raw.end());
    ASSERT_EQ(raw_.size(), ByteCount(k720));
  }

  std::vector<std::uint8_t> raw_;
};

TEST_F(PeerFluxTest, EverySectorOfTheCylindersHeldReadsAsTheRawImages) {
  for (const PeerFile& file : kPeerFiles) {
    SCOPED_TRACE(file.name);
    for (bool keep : {false, true}) {
      MediaOptions options;
      options.keepDamaged = keep;
      std::string error, warning;
      auto source = file.open(kPeerFlux + "/" + file.name, options, &error, &warning);
      ASSERT_TRUE(source) << error;
      EXPECT_EQ(warning, "");
      EXPECT_EQ(source->Geometry(), (DiskGeometry{2, file.cylinders, 9, 512}));
      std::vector<std::uint8_t> sector(512);
      int differing = 0;
      for (std::uint16_t c = 0; c < file.cylinders; ++c) {
        for (std::uint16_t h = 0; h < 2; ++h) {
          for (std::uint16_t s = 0; s < 9; ++s) {
            const SectorStatus status = source->ReadSector(c, h, s, 0, sector.data());
            const std::size_t at = std::size_t{ImageSectorNumber(k720, c, h, s)} * 512;
            differing += status != SectorStatus::kGood || std::memcmp(sector.data(), raw_.data() + at, 512) != 0;
          }
        }
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

TEST_F(PeerFluxTest, ScrivletCliWritesTheRawImagesTextOverTheCylindersHeld) {
  ScopedTempDir dir;
  auto run = [&](const std::string& args, const std::string& out) {
    const std::string cmd =
        std::string(SCRIVLET_CLI_PATH) + " --quiet " + args + " " + out + " >/dev/null 2>" + dir / "err";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << ": " << ReadWholeFile(dir / "err");
    return ReadWholeFile(out);
  };
  for (const PeerFile& file : kPeerFiles) {
    SCOPED_TRACE(file.name);
    // The raw image of the same cylinders, read with their layout.
    const std::size_t bytes = std::size_t{file.cylinders} * 2 * 9 * 512;
    WriteWholeFile(dir / "held.img", std::vector<std::uint8_t>(raw_.begin(), raw_.begin() + static_cast<std::ptrdiff_t>(bytes)));
    const std::string expected =
        run("--geometry=" + std::to_string(file.cylinders) + "/2/9 " + dir / "held.img", dir / "raw.txt");
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_TRUE(run(kPeerFlux + "/" + file.name, dir / "flux.txt") == expected);
  }
}

}  // namespace
