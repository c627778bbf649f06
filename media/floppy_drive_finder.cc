/*
 * Picks a floppy drive by looking at paths and sysfs attributes alone, without opening a device.
 * An existing fd0 ends the search; otherwise the block devices are listed, sorted and tested in
 * turn.
 */
#include "media/floppy_drive_finder.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "media/disk_geometry.h"

namespace {

// The first line of a small sysfs attribute file, or empty.
std::string ReadAttribute(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

std::string FindFloppyDrive(const std::string& fd0, const std::string& sysBlockDir, const std::string& devDir) {
  struct stat info {};
  if (::stat(fd0.c_str(), &info) == 0) return fd0;

  // sysfs gives sizes in 512-byte sectors, whatever the device's own size.
  const std::string kFloppySize = std::to_string(ByteCount(kHighDensity1440) / 512);
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code form keeps a missing directory from throwing: the loop ends and the result is
  // empty.
  for (std::filesystem::directory_iterator it(sysBlockDir, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting makes the choice repeatable.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::filesystem::path dir = std::filesystem::path(sysBlockDir) / name;
    if (ReadAttribute(dir / "removable") == "1" && ReadAttribute(dir / "size") == kFloppySize) {
      return (std::filesystem::path(devDir) / name).string();
    }
  }
  return "";
}

std::string FindSystemFloppyDrive() { return FindFloppyDrive("/dev/fd0", "/sys/block", "/dev"); }

std::string NoSystemFloppyDrive() { return "no /dev/fd0 and no removable 1.44 MB drive"; }
