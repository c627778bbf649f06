// scrivlet-cli and loop devices, for real: an image attached to a loop
// device, with its file system mounted, must be as safe from the output as
// the image file itself. Needs root and loop devices; skipped without them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/cli_process.h"
#include "testing/run_shell.h"
#include "testing/temp_dir.h"

namespace {

// Runs a shell command; its standard output, or nullopt when it failed.
std::optional<std::string> Shell(const std::string& command) {
  auto [status, out] = RunShell(command + " 2>/dev/null");
  if (status != 0) return std::nullopt;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class CliLoopDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for loop devices";
    ASSERT_FALSE(dir_.path().empty());
  }

  void TearDown() override {
    for (const std::string& folder : mounts_) Shell("umount " + folder);
    for (const std::string& device : loops_) Shell("losetup -d " + device);
  }

  // Attaches `image` to a free loop device; empty when this machine cannot.
  std::string Attach(const std::string& image) {
    const std::optional<std::string> device = Shell("losetup -f --show " + image);
    if (!device || device->empty()) return "";
    loops_.push_back(*device);
    return *device;
  }

  // Makes an ext2 file system on `device` and mounts it at `folder`.
  bool Mount(const std::string& device, const std::string& folder) {
    std::filesystem::create_directories(folder);
    if (!Shell("mkfs.ext2 -q -F " + device) || !Shell("mount " + device + " " + folder)) return false;
    mounts_.push_back(folder);
    return true;
  }

  CliEnd Run(const std::vector<std::string>& args) {
    CliProcess cli(SCRIVLET_CLI_PATH, args, dir_.path());
    return cli.Wait();
  }

  ScopedTempDir dir_;
  std::vector<std::string> loops_, mounts_;
};

// scrivlet-cli disk.img mnt/out.txt, where mnt is disk.img's file system
// mounted through a loop device: writing there would change disk.img.
TEST_F(CliLoopDeviceTest, NoOutputOnAFileSystemMountedFromTheImage) {
  const std::string image = dir_ / "disk.img";
  WriteWholeFile(image, std::string(1474560, '\0'));
  const std::string device = Attach(image);
  if (device.empty()) GTEST_SKIP() << "no loop device can be attached here";
  const std::string mnt = dir_ / "mnt";
  if (!Mount(device, mnt)) GTEST_SKIP() << "cannot make or mount an ext2 file system here";

  for (const std::string& output : {mnt + "/out.txt", device}) {
    SCOPED_TRACE(output);
    const CliEnd end = Run({"--quiet", image, output});
    EXPECT_EQ(end.status, 3) << end.err;
    EXPECT_NE(end.err.find("is on the disk being recovered; nothing was written to it"), std::string::npos) << end.err;
  }
  EXPECT_FALSE(std::filesystem::exists(mnt + "/out.txt"));
  const CliEnd beside = Run({"--quiet", image, dir_ / "out.txt"});
  EXPECT_EQ(beside.status, 0) << "a file beside the image is fine: " << beside.err;
}

// scrivlet-cli /dev/loopN disk.img, where the loop device reads disk.img:
// the image is the disk being recovered, under another name.
TEST_F(CliLoopDeviceTest, NoOutputOntoTheFileBehindTheSourceLoopDevice) {
  const std::string image = dir_ / "disk.img";
  std::string disk(1474560, '\0');
  disk.replace(0, 12, "Dear diary, ");
  WriteWholeFile(image, disk);
  const std::string device = Attach(image);
  if (device.empty()) GTEST_SKIP() << "no loop device can be attached here";

  const CliEnd end = Run({"--quiet", "--overwrite", device, image});
  EXPECT_EQ(end.status, 3) << end.err;
  EXPECT_NE(end.err.find("is on the disk being recovered; nothing was written to it"), std::string::npos) << end.err;
  EXPECT_TRUE(ReadWholeFile(image) == disk);
  const CliEnd elsewhere = Run({"--quiet", device, dir_ / "out.txt"});
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
  EXPECT_NE(ReadWholeFile(dir_ / "out.txt").find("Dear diary,"), std::string::npos);
}

}  // namespace
