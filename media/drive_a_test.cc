/*
 * Exercises drive A: through its public functions, with real files in a temporary directory and,
 * where a device is needed, a fake source or a fake sysfs tree. A typical test writes an image
 * filled by StampedImage, configures drive A: with it, opens the source and checks that a sector
 * read back carries the stamp of its own number, which shows that the right place was read.
 * Configuration and factory are global, so the fixture resets both after each test, and
 * WouldOverwriteTest builds on that fixture for the output checks.
 */
#include "media/drive_a.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "testing/fake_sector_source.h"
#include "media/floppy_drive_finder.h"
#include "media/raw_image_source.h"
#include "media/mountinfo.h"
#include "testing/stamped_image.h"
#include "testing/temp_dir.h"

namespace {

// True when writing a file at `path` would overwrite any of drive A:.
bool Overwrites(const std::string& path) { return DriveAPartOverwrittenBy(path) != DriveAPart::kNone; }

// Each test configures drive A: afresh and leaves it unconfigured.
class DriveATest : public ::testing::Test {
 protected:
  // The configuration and the factory outlive the test object. Without both resets, a fake disk or
  // a path into a deleted directory would reach the next test in the process.
  void TearDown() override {
    ConfigureDriveA(DriveAConfig{});
    SetDriveASourceFactoryForTesting(nullptr);
  }
  ScopedTempDir dir_;
};

TEST_F(DriveATest, DescribesWhatItReadsForTheUser) {
  const std::string image = dir_ / "disk.img";
  // The fields run heads, cylinders, sectors per track, bytes per sector: 2 * 80 * 9 * 512 =
  // 737280 bytes, a 720 KB disk.
  const DiskGeometry dd720{2, 80, 9, 512};
  WriteWholeFile(image, StampedImage(ByteCount(dd720)));
  {
    SCOPED_TRACE("an image");
    ConfigureDriveA(DriveAImage(image));
    const DriveADescription d = DescribeDriveA();
    EXPECT_EQ(d.path, image);
    EXPECT_EQ(d.kind, "raw sector image");
    EXPECT_EQ(d.geometry, dd720);
    EXPECT_EQ(d.error, "");
  }
  {
    SCOPED_TRACE("an image that is not there");
    ConfigureDriveA(DriveAImage(dir_ / "gone.img"));
    const DriveADescription d = DescribeDriveA();
    EXPECT_EQ(d.path, dir_ / "gone.img");
    EXPECT_EQ(d.kind, "");
    EXPECT_EQ(d.geometry, kHighDensity1440);
    EXPECT_NE(d.error.find("gone.img"), std::string::npos) << d.error;
  }
  {
    SCOPED_TRACE("a source a test gives");
    // The configuration still names gone.img here, so the empty path and error show that the
    // installed disk hides the configured source completely.
    auto disk = std::make_shared<FakeSectorSource>();
    disk->InstallAsDriveA();
    const DriveADescription d = DescribeDriveA();
    EXPECT_EQ(d.path, "");
    EXPECT_EQ(d.error, "");
  }
}

// None of these lengths matches a known floppy size, so the layout falls back to 1.44 MB. An empty
// file opens too; it merely has no sector to read.
TEST_F(DriveATest, ImageOfAnOddLengthIsReadAsA144MbDiskWithAWarning) {
  const std::size_t disk = ByteCount(kHighDensity1440);
  const struct {
    const char* name;
    std::size_t bytes;
  } images[] = {
      {"empty", 0}, {"one byte short of a sector", 511}, {"ten sectors and a part", 10 * 512 + 100},
      {"larger than the disk", disk + 3000},
  };
  for (const auto& image : images) {
    const std::string path = dir_ / "disk.img";
    WriteWholeFile(path, StampedImage(image.bytes));
    ConfigureDriveA(DriveAImage(path));
    std::string error;
    std::string warning;
    std::unique_ptr<SectorSource> source = OpenDriveA(&error, &warning);
    ASSERT_NE(source, nullptr) << image.name << ": " << error;
    EXPECT_EQ(source->Geometry(), kHighDensity1440) << image.name;
    EXPECT_EQ(warning, "'" + path + "' holds " + std::to_string(image.bytes) +
                           " bytes, the size of no PC floppy: reading it as a 1.44 MB disk (80/2/18); "
                           "give its layout with --geometry=C/H/S");
    // Only complete sectors count: 10 * 512 + 100 = 5220 bytes give 10, so sector 9 reads and
    // sector 10, of which 100 bytes exist, does not. For 511 bytes the result is 0.
    const std::uint32_t whole = static_cast<std::uint32_t>(image.bytes / 512);
    // The numbers sit on both sides of the limits: 9 and 10 around the ten-sector image, 2879 and
    // 2880 around the end of the disk.
    for (std::uint32_t sector : {0u, 1u, 9u, 10u, 11u, 2879u, 2880u, 2885u}) {
      std::array<std::uint8_t, 512> buffer{};
      const bool ok = (ReadSectorNumber(*source, sector, buffer.data()) == SectorStatus::kGood);
      // Both conditions are needed. The largest image has 1474560 + 3000 = 1477560 bytes, or 2885
      // whole sectors, yet sector 2880 must fail because the 1.44 MB layout ends at 2879.
      EXPECT_EQ(ok, sector < whole && sector < 2880) << image.name << ", sector " << sector;
      if (ok) {
        EXPECT_TRUE(IsStampedSector(buffer.data(), sector)) << image.name << ", sector " << sector;
      }
    }
  }
}

// The sizes are exact products of the layouts, for example 1 * 40 * 8 * 512 = 163840 = 160 * 1024.
// A size that matches is taken without a warning.
TEST_F(DriveATest, RawImagesOfPcFloppySizesTakeTheirLayoutFromTheSize) {
  const struct {
    std::size_t kilobytes;
    DiskGeometry geometry;
  } cases[] = {
      {160, {1, 40, 8, 512}},   {180, {1, 40, 9, 512}},   {320, {2, 40, 8, 512}},  {360, {2, 40, 9, 512}},
      {720, {2, 80, 9, 512}},   {1200, {2, 80, 15, 512}}, {1440, {2, 80, 18, 512}}, {2880, {2, 80, 36, 512}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kilobytes);
    const std::string path = dir_ / "disk.img";
    WriteWholeFile(path, StampedImage(c.kilobytes * 1024));
    ConfigureDriveA(DriveAImage(path));
    // Starts non-empty so that the check below proves OpenDriveA clears it, not just that nothing
    // was added.
    std::string warning = "stale";
    std::unique_ptr<SectorSource> source = OpenDriveA(nullptr, &warning);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Geometry(), c.geometry);
    EXPECT_EQ(warning, "");
    // The last sector of the last track is the image's last sector.
    const DiskGeometry& g = c.geometry;
    std::array<std::uint8_t, 512> buffer{};
    // Coordinates count from 0. For 1440 KB this asks for cylinder 79, head 1, sector 17, which is
    // (79 * 2 + 1) * 18 + 17 = 2879 in the image.
    ASSERT_EQ(source->ReadSector(static_cast<std::uint16_t>(g.Cylinders - 1), static_cast<std::uint16_t>(g.Heads - 1),
                                 static_cast<std::uint16_t>(g.SectorsPerTrack - 1), 0, buffer.data()),
              SectorStatus::kGood);
    EXPECT_TRUE(IsStampedSector(buffer.data(), SectorCount(g) - 1));
    // One coordinate at a time goes one past its limit. Sector and head must be refused and not
    // carried over: on the 1440 KB disk, sector 18 of the first track would otherwise land on
    // image sector 18, which exists.
    EXPECT_EQ(source->ReadSector(g.Cylinders, 0, 0, 0, buffer.data()), SectorStatus::kNoData);
    EXPECT_EQ(source->ReadSector(0, g.Heads, 0, 0, buffer.data()), SectorStatus::kNoData);
    EXPECT_EQ(source->ReadSector(0, 0, g.SectorsPerTrack, 0, buffer.data()), SectorStatus::kNoData);
  }
}

TEST_F(DriveATest, GivenGeometryOverridesTheSize) {
  const std::string path = dir_ / "disk.img";
  WriteWholeFile(path, StampedImage(ByteCount(kHighDensity1440)));
  DriveAConfig config = DriveAImage(path);
  // Half the image's size on purpose: 2 * 80 * 9 * 512 = 737280 of 1474560 bytes. The given layout
  // must win over the one the size suggests, and the unread half must be mentioned.
  config.media.geometry = DiskGeometry{2, 80, 9, 512};
  ConfigureDriveA(config);
  std::string warning;
  std::unique_ptr<SectorSource> source = OpenDriveA(nullptr, &warning);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Geometry(), config.media.geometry);
  EXPECT_EQ(warning, "'" + path + "' holds 1474560 bytes and --geometry=80/2/9 makes 737280: the bytes past "
                     "that are not read");
  std::array<std::uint8_t, 512> buffer{};
  // With 9 sectors a track, cylinder 1 begins at 1 * 2 * 9 = 18. Had the size decided the layout,
  // it would begin at 36 and the stamp would differ.
  ASSERT_EQ(source->ReadSector(1, 0, 0, 0, buffer.data()), SectorStatus::kGood);
  EXPECT_TRUE(IsStampedSector(buffer.data(), 18)) << "cylinder 1 starts after two tracks of 9";
  // DriveAGeometry opens the source again by itself, so this shows that the override comes from
  // the configuration and not from the source opened above.
  EXPECT_EQ(DriveAGeometry(), config.media.geometry);
}

// A layout larger than the image reads its sectors past the end as missing:
// the user hears of it, and the sectors the image has read as usual.
TEST_F(DriveATest, AGivenGeometryLargerThanTheImageIsToldOf) {
  const std::string path = dir_ / "disk.img";
  WriteWholeFile(path, StampedImage(ByteCount(kHighDensity1440)));
  DriveAConfig config = DriveAImage(path);
  // Makes 2 * 255 * 255 = 130050 sectors, or 66585600 bytes, far beyond the 2880 sectors the image
  // holds.
  config.media.geometry = DiskGeometry{2, 255, 255, 512};
  ConfigureDriveA(config);
  std::string warning;
  std::unique_ptr<SectorSource> source = OpenDriveA(nullptr, &warning);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(warning, "'" + path + "' holds 1474560 bytes and --geometry=255/2/255 makes 66585600: the sectors "
                     "past its end cannot be read");
  std::array<std::uint8_t, 512> buffer{};
  ASSERT_EQ(ReadSectorNumber(*source, 2879, buffer.data()), SectorStatus::kGood);
  EXPECT_TRUE(IsStampedSector(buffer.data(), 2879));
  // Sector 2880 lies inside the given layout but past the end of the file, so it reports kNoData;
  // the open itself still succeeds.
  EXPECT_EQ(ReadSectorNumber(*source, 2880, buffer.data()), SectorStatus::kNoData);
}

TEST_F(DriveATest, FormatIsChosenByNameOrElseByContent) {
  const std::string path = dir_ / "disk.img";
  WriteWholeFile(path, StampedImage(720 * 1024));
  DriveAConfig config = DriveAImage(path);
  config.format = "raw";
  ConfigureDriveA(config);
  std::unique_ptr<SectorSource> source = OpenDriveA();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Geometry(), (DiskGeometry{2, 80, 9, 512}));

  // The file is still a good raw image that recognition would accept. The failure shows that a
  // wrong name is not replaced by a guess from the content.
  config.format = "nonsense";
  ConfigureDriveA(config);
  std::string error;
  EXPECT_EQ(OpenDriveA(&error), nullptr);
  EXPECT_EQ(error, "unknown image format 'nonsense'");
}

// The missing file is stopped by DescribePath in OpenDriveA. The directory and the pipe exist, so
// they get further and are turned down by the opener of the chosen format, with messages of its
// own.
TEST_F(DriveATest, ExplainsWhyASourceCannotBeOpened) {
  const std::string missing = dir_ / "missing.img";
  const std::string fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string dirPath = dir_.path();
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {missing, "cannot open '" + missing + "': No such file or directory"},
      {dirPath, "'" + dirPath + "' is a directory"},
      {fifo, "'" + fifo + "' is neither a disk image nor a block device"},
  };
  for (const auto& c : cases) {
    ConfigureDriveA(DriveAImage(c.path));
    std::string error;
    EXPECT_EQ(OpenDriveA(&error), nullptr) << c.path;
    EXPECT_EQ(error, c.error);
    // The error pointer is optional, so the failure paths must also work when it is null.
    EXPECT_EQ(OpenDriveA(), nullptr) << "no error wanted";
  }
}

TEST_F(DriveATest, MapfileMakesUnrescuedSectorsFail) {
  const std::string image = dir_ / "disk.img";
  const std::string map = dir_ / "disk.map";
  WriteWholeFile(image, StampedImage(ByteCount(kHighDensity1440)));
  // The blocks follow on without gaps: 0x600 is 3 * 512, 0x601 + 0x9FF = 0x1000 is the start of
  // sector 8, and 0x1200 + 0x166E00 = 0x168000 = 1474560 is the end of the image.
  WriteWholeFile(map, std::string("# rescued floppy\n"
                                 "0x00000000 + 1\n"
                                 "0x00000000 0x00000600 +\n"   // sectors 0-2
                                 "0x00000600 0x00000001 -\n"   // one bad byte spoils sector 3
                                 "0x00000601 0x000009FF +\n"   // rest of 3 and 4-7
                                 "0x00001000 0x00000200 *\n"   // sector 8 not trimmed
                                 "0x00001200 0x00166E00 +\n"));  // 9 to the end
  ConfigureDriveA(DriveAImage(image, map));
  std::string error;
  std::unique_ptr<SectorSource> source = OpenDriveA(&error);
  ASSERT_NE(source, nullptr) << error;
  for (std::uint32_t sector = 0; sector < 12; ++sector) {
    std::array<std::uint8_t, 512> buffer{};
    const bool ok = (ReadSectorNumber(*source, sector, buffer.data()) == SectorStatus::kGood);
    // The image file holds good stamps for sectors 3 and 8 as well, so only the mapfile can make
    // them fail. Sector 3 has 511 rescued bytes and is still refused as a whole.
    EXPECT_EQ(ok, sector != 3 && sector != 8) << sector;
    if (ok) {
      EXPECT_TRUE(IsStampedSector(buffer.data(), sector));
    }
  }
  std::array<std::uint8_t, 512> buffer{};
  EXPECT_EQ(ReadSectorNumber(*source, 2879, buffer.data()), SectorStatus::kGood);
}

TEST_F(DriveATest, BadMapfileMeansNoSource) {
  const std::string image = dir_ / "disk.img";
  // A readable image, so that the null source below can only come from the mapfile.
  WriteWholeFile(image, StampedImage(4096));
  const std::string bad = dir_ / "bad.map";
  WriteWholeFile(bad, std::string("0 +\n0 4096 good\n"));
  const std::string missing = dir_ / "none.map";
  const struct {
    std::string mapfile;
    std::string error;
  } cases[] = {
      {bad, "mapfile '" + bad + "': line 2: bad block status 'good'"},
      {missing, "mapfile cannot open '" + missing + "': No such file or directory"},
  };
  for (const auto& c : cases) {
    ConfigureDriveA(DriveAImage(image, c.mapfile));
    std::string error;
    EXPECT_EQ(OpenDriveA(&error), nullptr);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(DriveATest, TestFactoryReplacesTheConfiguredSourceUntilCleared) {
  const std::string image = dir_ / "disk.img";
  WriteWholeFile(image, StampedImage(512));
  ConfigureDriveA(DriveAImage(image));
  auto disk = std::make_shared<FakeSectorSource>();
  // The fill byte tells the fake disk from the stamped image that stays configured underneath.
  disk->FillSector(0, 0xAB);
  disk->InstallAsDriveA();

  std::array<std::uint8_t, 512> buffer{};
  std::unique_ptr<SectorSource> fake = OpenDriveA();
  ASSERT_NE(fake, nullptr);
  ASSERT_EQ(ReadSectorNumber(*fake, 0, buffer.data()), SectorStatus::kGood);
  EXPECT_EQ(buffer[0], 0xAB);

  // The configuration was never touched, so the real image comes back without being configured
  // again.
  FakeSectorSource::UninstallDriveA();
  std::unique_ptr<SectorSource> real = OpenDriveA();
  ASSERT_NE(real, nullptr);
  ASSERT_EQ(ReadSectorNumber(*real, 0, buffer.data()), SectorStatus::kGood);
  EXPECT_TRUE(IsStampedSector(buffer.data(), 0));

  // A factory that returns null stands for an empty drive. OpenDriveA must report that and not
  // fall back to the image, which would still open.
  SetDriveASourceFactoryForTesting([] { return std::unique_ptr<SectorSource>(); });
  std::string error;
  EXPECT_EQ(OpenDriveA(&error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST_F(DriveATest, ConfiguredPathComesFirst) {
  // Neither file exists: ResolveDriveAPath hands back the configured text without looking at the
  // disk.
  ConfigureDriveA(DriveAImage("/some/image.img", "/some/image.map"));
  EXPECT_EQ(ResolveDriveAPath(), "/some/image.img");
  EXPECT_EQ(DriveAConfiguration().mapfile, "/some/image.map");
}

// A fake /sys/block and /dev: which drive is taken when none is configured.
TEST_F(DriveATest, FindsTheFloppyDriveOfTheMachine) {
  const std::filesystem::path sys = std::filesystem::path(dir_.path()) / "sys";
  // Writes the two attributes with a trailing newline, which the finder has to strip before it
  // compares them.
  auto device = [&](const std::string& name, const std::string& removable, const std::string& size) {
    std::filesystem::create_directories(sys / name);
    WriteWholeFile((sys / name / "removable").string(), removable + "\n");
    WriteWholeFile((sys / name / "size").string(), size + "\n");
  };
  const std::string fd0 = dir_ / "fd0";
  const std::string dev = dir_ / "dev";

  EXPECT_EQ(FindFloppyDrive(fd0, (sys / "none").string(), dev), "") << "no sysfs at all";
  // Each rejected drive fails for one reason of its own: sda is not removable, while sdb and sr0
  // have the wrong size. As sda and sdb sort before sdc, taking simply the first name would give a
  // wrong answer.
  device("sda", "0", "2880");    // fixed disk of the right size
  device("sdc", "1", "2880");    // USB floppy
  device("sdd", "1", "2880");    // a second one: the first by name wins
  device("sdb", "1", "5760");    // removable, 2.88 MB
  device("sr0", "1", "0");       // empty CD drive
  EXPECT_EQ(FindFloppyDrive(fd0, sys.string(), dev), dev + "/sdc");
  // An empty regular file is enough, because the finder only asks whether the path exists.
  WriteWholeFile(fd0, std::string());
  EXPECT_EQ(FindFloppyDrive(fd0, sys.string(), dev), fd0) << "an existing /dev/fd0 comes first";
}

class WouldOverwriteTest : public DriveATest {
 protected:
  // The configured image is what the outputs are compared with. TearDown is inherited, so the
  // reset still happens.
  void SetUp() override {
    image_ = dir_ / "disk.img";
    WriteWholeFile(image_, StampedImage(512));
    ConfigureDriveA(DriveAImage(image_));
  }
  std::string image_;
};

TEST_F(WouldOverwriteTest, CatchesTheSourceImageUnderAnyName) {
  const std::string link = dir_ / "link.txt";
  const std::string hard = dir_ / "hard.txt";
  const std::string other = dir_ / "other.txt";
  ASSERT_EQ(::symlink(image_.c_str(), link.c_str()), 0);
  ASSERT_EQ(::link(image_.c_str(), hard.c_str()), 0);
  WriteWholeFile(other, std::string("x"));
  // A symbolic link, a hard link and a path with "." all lead to the same file, so comparing path
  // strings would miss them. The last cases have no file, no parent directory or no name at all,
  // and must answer false without failing.
  const struct {
    std::string output;
    bool overwrites;
  } cases[] = {
      {image_, true},
      {link, true},
      {hard, true},
      {(std::filesystem::path(dir_.path()) / "." / "disk.img").string(), true},
      {other, false},
      {dir_ / "new.txt", false},
      {dir_ / "no-dir/new.txt", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Overwrites(c.output), c.overwrites) << c.output;

  // The old image still exists but is no longer the source, so writing to it is allowed again.
  ConfigureDriveA(DriveAImage(dir_ / "gone.img"));
  EXPECT_FALSE(Overwrites(image_)) << "a source that does not exist cannot be overwritten";
}

// The mapfile tells which sectors of the image failed; writing over it
// loses that as surely as writing over the image.
TEST_F(WouldOverwriteTest, TheMapfileIsProtectedLikeTheSource) {
  const std::string map = dir_ / "disk.map";
  const std::string link = dir_ / "map-link";
  WriteWholeFile(map, std::string("0 +\n0 0x200 +\n"));
  ASSERT_EQ(::symlink(map.c_str(), link.c_str()), 0);
  ConfigureDriveA(DriveAImage(image_, map));
  const struct {
    std::string output;
    DriveAPart overwrites;
  } cases[] = {
      {map, DriveAPart::kMapfile},
      {link, DriveAPart::kMapfile},
      {image_, DriveAPart::kSource},
      {dir_ / "out.txt", DriveAPart::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DriveAPartOverwrittenBy(c.output), c.overwrites) << c.output;
    EXPECT_EQ(Overwrites(c.output), c.overwrites != DriveAPart::kNone) << c.output;
  }
}

TEST_F(WouldOverwriteTest, NeverWritesAnything) {
  const std::string fresh = dir_ / "fresh.txt";
  // The result does not matter here. Asking about a path that does not exist must not create the
  // file as a side effect.
  Overwrites(fresh);
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

// When drive A: is the block device holding the file system of the output
// directory, every file written there lands on the disk being rescued. This
// needs a machine whose temporary directory lives on a block device.
TEST_F(DriveATest, CatchesAFileOnTheSourceDevicesFileSystem) {
  struct stat dirInfo {};
  ASSERT_EQ(::stat(dir_.path().c_str(), &dirInfo), 0);
  // Looks up the mount by the device number of the temporary directory, which gives the name of
  // the device that holds it.
  const std::string device =
      MountSourceOf(ReadWholeFile("/proc/self/mountinfo"), major(dirInfo.st_dev), minor(dirInfo.st_dev));
  struct stat deviceInfo {};
  // File systems without a disk behind them, such as tmpfs, have a mount source that is no path to
  // a block device; the test cannot say anything there.
  if (device.empty() || device[0] != '/' || ::stat(device.c_str(), &deviceInfo) != 0 ||
      !S_ISBLK(deviceInfo.st_mode)) {
    GTEST_SKIP() << "the temporary directory is not on a block device here";
  }
  ConfigureDriveA(DriveAImage(device));
  EXPECT_TRUE(Overwrites(dir_ / "new.txt"));
  const std::string existing = dir_ / "old.txt";
  WriteWholeFile(existing, std::string("x"));
  EXPECT_TRUE(Overwrites(existing));
  EXPECT_TRUE(Overwrites(device)) << "the device itself";
  // The link's target does not exist, but writing through the link would create it on the same
  // device, so it has to count.
  const std::string dangling = dir_ / "dangling";
  ASSERT_EQ(::symlink((dir_ / "target.txt").c_str(), dangling.c_str()), 0);
  EXPECT_TRUE(Overwrites(dangling));
  EXPECT_FALSE(Overwrites("/proc/self/status")) << "a file system of its own";
}

}  // namespace
