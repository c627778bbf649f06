/*
 * Checks which writes StorageStack reports as able to change a source, without needing real loop
 * devices. The image files are real, while the block devices exist only as a made-up sysfs tree
 * and hand-filled stat records. The two meet in the temporary folder's real device number, which
 * each test registers in the tree as "folderdisk". One test passes stat records directly, the
 * other passes paths, so that links and files not yet made are covered too.
 */
#include "media/storage_stack.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>

#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The type decides what `device` means, matching how the code under test reads a stat record: with
// S_IFBLK, 7:0 is the loop device itself; with S_IFREG, it is the file system on that device,
// holding file `inode`.
struct stat Described(mode_t type, dev_t device, ino_t inode = 0) {
  struct stat info {};
  info.st_mode = type | 0644;
  if (type == S_IFBLK) {
    info.st_rdev = device;
    info.st_dev = makedev(0, 5);  // devtmpfs
  } else {
    info.st_dev = device;
  }
  info.st_ino = inode;
  return info;
}

struct stat Real(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

// A fake /sys with block devices as the kernel lays them out: a folder per
// device under devices/, its partitions inside it, /sys/dev/block/M:N
// linking to each, and loop/backing_file for a bound loop device.
class FakeSys {
 public:
  explicit FakeSys(const std::string& root) : root_(root) {}

  std::string DevBlock() const { return (root_ / "dev" / "block").string(); }

  // A partition's folder must lie inside its disk's, since the disk is found by reading "dev" in
  // the parent folder: "sdb1" on "sdb" becomes block/sdb/sdb1. Of the "partition" file only its
  // presence counts.
  void Device(const std::string& name, dev_t number, const std::string& disk = "") {
    const fs::path folder = root_ / "devices" / "virtual" / "block" / (disk.empty() ? name : disk + "/" + name);
    const std::string numbers = std::to_string(major(number)) + ":" + std::to_string(minor(number));
    fs::create_directories(folder);
    WriteWholeFile((folder / "dev").string(), numbers + "\n");
    if (!disk.empty()) WriteWholeFile((folder / "partition").string(), "1\n");
    fs::create_directories(DevBlock());
    // The lookup resolves this link before it takes the parent folder; the link's own parent would
    // be dev/block, not the disk.
    fs::create_symlink(folder, fs::path(DevBlock()) / numbers);
  }

  void Loop(const std::string& name, dev_t number, const std::string& backingFile) {
    Device(name, number);
    const fs::path loop = root_ / "devices" / "virtual" / "block" / name / "loop";
    fs::create_directories(loop);
    WriteWholeFile((loop / "backing_file").string(), backingFile + "\n");
  }

 private:
  fs::path root_;
};

TEST(StorageStackTest, LoopDevicesAreFollowedToTheirFilesBothWays) {
  ScopedTempDir dir;
  const std::string image = dir / "disk.img";
  const std::string other = dir / "other.img";
  WriteWholeFile(image, std::string(512, 'a'));
  WriteWholeFile(other, std::string(512, 'b'));
  const dev_t folderDisk = Real(image).st_dev;  // the device the temporary folder is on

  FakeSys sys(dir / "sys");
  sys.Loop("loop0", makedev(7, 0), image);
  sys.Loop("loop1", makedev(7, 1), image);
  // The number 259:1 shares nothing with 7:1, so only the folder layout can lead from this
  // partition to its loop device.
  sys.Device("loop1p1", makedev(259, 1), "loop1");
  sys.Loop("loop2", makedev(7, 2), other);
  // No file has this name, so stat fails and the chain ends at the loop device.
  sys.Loop("loop3", makedev(7, 3), dir / "gone.img (deleted)");
  sys.Device("sdb", makedev(8, 16));
  sys.Device("sdb1", makedev(8, 17), "sdb");
  sys.Device("sdc", makedev(8, 32));
  sys.Device("sdc1", makedev(8, 33), "sdc");
  // Lets files in the temporary folder resolve to a block device; without it the case of the raw
  // device under the image would find nothing.
  sys.Device("folderdisk", folderDisk);
  // The mount table named here is never created, so it reads as empty and a file system number
  // without a sysfs entry leads nowhere.
  const StorageStack stack({sys.DevBlock(), dir / "no-mountinfo"});

  // The second row goes from the file to 259:1, from there to its disk 7:1, and on to the backing
  // file, which is the source image. Rows with a device as source and a file behind it need the
  // opposite walk, from the source down to the target.
  const struct {
    const char* what;
    struct stat target, source;
    bool reaches;
  } cases[] = {
      {"a file on a file system on a loop device over the image", Described(S_IFREG, makedev(7, 0), 12), Real(image),
       true},
      {"a file on a partition of a loop device over the image", Described(S_IFREG, makedev(259, 1), 12), Real(image),
       true},
      {"the loop device over the image itself", Described(S_IFBLK, makedev(7, 0)), Real(image), true},
      {"a file on a loop device over another image", Described(S_IFREG, makedev(7, 2), 12), Real(image), false},
      {"a file on a loop device whose file was deleted", Described(S_IFREG, makedev(7, 3), 12), Real(image), false},
      {"the image behind the source loop device", Real(image), Described(S_IFBLK, makedev(7, 0)), true},
      {"the image behind the source's disk, a partitioned loop device", Real(image),
       Described(S_IFBLK, makedev(259, 1)), true},
      {"another file than the one behind the source loop device", Real(other), Described(S_IFBLK, makedev(7, 0)),
       false},
      {"a file on the source loop device's own file system", Described(S_IFREG, makedev(7, 0), 12),
       Described(S_IFBLK, makedev(7, 0)), true},
      {"the raw device under the image's file system", Described(S_IFBLK, folderDisk), Real(image), true},
      {"a file beside the image on its file system", Real(other), Real(image), false},
      {"the image itself", Real(image), Real(image), true},
      {"a file on a partition of the source disk", Described(S_IFREG, makedev(8, 17), 12),
       Described(S_IFBLK, makedev(8, 16)), true},
      {"the whole disk of the source partition", Described(S_IFBLK, makedev(8, 16)),
       Described(S_IFBLK, makedev(8, 17)), true},
      {"a file on a partition of another disk", Described(S_IFREG, makedev(8, 33), 12),
       Described(S_IFBLK, makedev(8, 16)), false},
      {"a device no table knows", Described(S_IFBLK, makedev(250, 9)), Described(S_IFBLK, makedev(8, 16)), false},
  };
  for (const auto& c : cases) EXPECT_EQ(stack.WriteReaches(c.target, c.source), c.reaches) << c.what;
}

// By path: a new file counts on the file system of the folder it goes
// into, through symbolic links that do not lead to a file yet.
TEST(StorageStackTest, PathsOfNewFilesCountWhereTheyWouldBeMade) {
  ScopedTempDir dir;
  const std::string image = dir / "disk.img";
  WriteWholeFile(image, std::string(512, 'a'));
  FakeSys sys(dir / "sys");
  sys.Device("folderdisk", Real(image).st_dev);
  const StorageStack stack({sys.DevBlock(), dir / "no-mountinfo"});
  fs::create_directories(dir / "elsewhere");
  // stat fails on this link because its target does not exist, so the link is followed by hand to
  // the folder "elsewhere", which does.
  fs::create_symlink(dir / "elsewhere/new.txt", dir / "dangling");
  fs::create_symlink(image, dir / "link.img");

  EXPECT_TRUE(stack.WriteReaches(image, image));
  EXPECT_TRUE(stack.WriteReaches(dir / "link.img", image));
  // The folder stands in for the new file. It and the image both rest on "folderdisk", but sharing
  // a device is not enough: neither lies underneath the other.
  EXPECT_FALSE(stack.WriteReaches(dir / "new.txt", image));
  EXPECT_FALSE(stack.WriteReaches(dir / "dangling", image));
  EXPECT_FALSE(stack.WriteReaches(dir / "no-folder/new.txt", image)) << "cannot be made at all";
  EXPECT_FALSE(stack.WriteReaches(image, dir / "missing.img"));
  EXPECT_FALSE(stack.WriteReaches("", image));
}

}  // namespace
