/*
 * Runs MountSourceOf over one small mount table and compares the source given for each device
 * number, an empty string meaning that no source was found.
 */
#include "media/mountinfo.h"

#include <gtest/gtest.h>

namespace {

// Number 8:1 stands twice, so the first entry must win; the 7:0 entry lacks the " - " separator
// and so has no source to give.
const char kMounts[] =
    "22 27 0:21 / /sys rw,relatime - sysfs sysfs rw\n"
    "27 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 27 8:17 / /media/my\\040floppy rw,nosuid shared:7 master:2 - vfat /dev/sdb1 rw,fmask=0022\n"
    "41 27 0:45 /home /home rw - btrfs /dev/my\\040disk rw\n"
    "42 27 8:1 /srv /srv rw - ext4 /dev/sda1-second rw\n"
    "43 27 7:0 / /broken rw\n";

TEST(MountinfoTest, FindsTheSourceOfTheFirstMatchingMount) {
  const struct {
    unsigned major, minor;
    const char* source;
  } cases[] = {
      {8, 1, "/dev/sda1"},       {8, 17, "/dev/sdb1"}, {0, 45, "/dev/my disk"},
      {0, 21, "sysfs"},          {8, 16, ""},          {7, 0, ""},
      {1, 8, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MountSourceOf(kMounts, c.major, c.minor), c.source) << c.major << ":" << c.minor;
  }
  EXPECT_EQ(MountSourceOf("", 8, 1), "");
}

}  // namespace
