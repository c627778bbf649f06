/*
 * Runs a table of paths through IsDiskDeviceName and compares each answer with the expected one,
 * printing the path when they differ.
 */
#include "platform/system/device_name_win32.h"

#include <gtest/gtest.h>

namespace {

// The refused device paths are near misses: no colon, no number, a letter after the number, or ?
// in place of the dot.
TEST(DeviceNameTest, TellsDiskDeviceNamesFromFiles) {
  const struct {
    const char* path;
    bool device;
  } cases[] = {
      {"\\\\.\\A:", true},
      {"\\\\.\\b:", true},
      {"//./A:", true},
      {"\\\\.\\PhysicalDrive0", true},
      {"\\\\.\\physicaldrive12", true},
      {"\\\\.\\A:\\", false},        // the root folder of the volume, not the volume
      {"\\\\.\\A", false},
      {"\\\\.\\pipe\\name", false},
      {"\\\\.\\PhysicalDrive", false},
      {"\\\\.\\PhysicalDrive1x", false},
      {"\\\\?\\A:", false},
      {"A:", false},
      {"A:\\disk.img", false},
      {"\\\\server\\share", false},
      {"/dev/fd0", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDiskDeviceName(c.path), c.device) << c.path;
}

}  // namespace
