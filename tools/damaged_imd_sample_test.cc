// Checks the bundled ImageDisk sample (samples/damaged-text.imd): a 720 KB
// disk whose damaged sectors lie in the middle of its documents, most of
// them read with a CRC error (the bytes kept, a few of them wrong), one not
// at all. Also checks that the committed file is what make-damaged-imd
// makes from samples/texts today.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "media/archive/imd_reader.h"
#include "testing/archive_disks.h"
#include "testing/temp_dir.h"

namespace {

using S = SectorStatus;

const std::string kSamples = std::string(SCRIVLET_SOURCE_DIR) + "/samples";
const std::string kSample = kSamples + "/damaged-text.imd";

// Absolute sector numbers ((cylinder * 2 + head) * 9 + id - 1), as the
// generator prints them.
const std::set<unsigned> kDataErrors = {18, 19, 28, 35};
const std::set<unsigned> kUnavailable = {38};

// Runs make-damaged-imd into `dir`; the original image is dir/original.img.
std::string Generate(const ScopedTempDir& dir) {
  const std::string command = std::string(SCRIVLET_MAKE_DAMAGED_IMD_PATH) + " " + kSamples + "/texts " +
                              (dir / "sample.imd") + " " + (dir / "original.img") + " >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadWholeFile(dir / "sample.imd");
}

TEST(DamagedImdSample, IsWhatTheGeneratorMakesToday) {
  ScopedTempDir dir;
  EXPECT_TRUE(Generate(dir) == ReadWholeFile(kSample))
      << kSample << " is stale: rerun make-damaged-imd samples/texts samples/damaged-text.imd";
}

TEST(DamagedImdSample, ItsDamageLiesInTheText) {
  ScopedTempDir dir;
  Generate(dir);
  const std::string original = ReadWholeFile(dir / "original.img");
  std::string error, warning;
  auto source = OpenImd(kSample, {}, &error, &warning);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(warning, "");
  ASSERT_EQ(source->Geometry(), (DiskGeometry{2, 80, 9, 512}));
  ASSERT_EQ(original.size(), 737280u);
  for (unsigned n = 0; n < 1440; ++n) {
    const SectorRead read =
        ReadBack(*source, static_cast<int>(n / 18), static_cast<int>(n / 9 % 2), static_cast<int>(n % 9));
    const char* was = original.data() + n * 512;
    if (kUnavailable.count(n)) {
      EXPECT_EQ(read.status, S::kNoData) << "sector " << n;
    } else if (kDataErrors.count(n)) {
      EXPECT_EQ(read.status, S::kCrcError) << "sector " << n;
      int wrong = 0, text = 0;
      for (unsigned i = 0; i < 512; ++i) {
        wrong += read.data[i] != static_cast<std::uint8_t>(was[i]);
        text += std::isprint(was[i]) || was[i] == '\r' || was[i] == '\n';
      }
      EXPECT_GE(wrong, 1) << "sector " << n;
      EXPECT_LE(wrong, 10) << "sector " << n << ": mostly right";
      EXPECT_EQ(text, 512) << "sector " << n << ": in the middle of a document";
    } else {
      EXPECT_TRUE(read.status == S::kGood && std::memcmp(read.data.data(), was, 512) == 0) << "sector " << n;
    }
  }
}

}  // namespace
