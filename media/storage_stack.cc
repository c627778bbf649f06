#include "media/storage_stack.h"

#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "media/mountinfo.h"

namespace {

// How deep loop devices on files on loop devices are followed.
constexpr int kMaxLayers = 16;

// A place bytes are kept: a file (by file system and inode) or a block
// device (by device number).
struct Place {
  bool isDevice = false;
  dev_t device = 0;  // the file's file system, or the block device itself
  ino_t inode = 0;   // files only

  bool operator==(const Place&) const = default;
};

std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string DeviceName(dev_t device) { return std::to_string(major(device)) + ":" + std::to_string(minor(device)); }

Place PlaceOf(const struct stat& info) {
  if (S_ISBLK(info.st_mode)) return {true, info.st_rdev, 0};
  return {false, info.st_dev, info.st_ino};
}

// Collects what a place is kept on, all the way down.
class Layers {
 public:
  explicit Layers(const StorageStack::Tables& tables) : tables_(tables) {}

  // `place` and everything underneath it.
  std::vector<Place> Below(const Place& place) {
    found_.clear();
    Add(place, 0);
    return found_;
  }

 private:
  void Add(const Place& place, int depth) {
    if (depth > kMaxLayers) return;
    for (const Place& known : found_) {
      if (known == place) return;
    }
    found_.push_back(place);
    if (!place.isDevice) {
      if (const std::optional<dev_t> disk = DeviceOfFileSystem(place.device)) Add({true, *disk, 0}, depth + 1);
      return;
    }
    const std::filesystem::path entry = SysEntry(place.device);
    if (entry.empty()) return;
    std::error_code ec;
    if (std::filesystem::exists(entry / "partition", ec)) {
      unsigned diskMajor = 0, diskMinor = 0;
      char colon = 0;
      std::istringstream in(FirstLine(entry.parent_path() / "dev"));
      if (in >> diskMajor >> colon >> diskMinor && colon == ':') {
        Add({true, makedev(diskMajor, diskMinor), 0}, depth + 1);
      }
    }
    // A loop device keeps its bytes in the file (or device) behind it.
    const std::string backing = FirstLine(entry / "loop" / "backing_file");
    struct stat info {};
    if (!backing.empty() && ::stat(backing.c_str(), &info) == 0) Add(PlaceOf(info), depth + 1);
  }

  // The sysfs folder of block device `device`; empty when it has none.
  std::filesystem::path SysEntry(dev_t device) const {
    std::error_code ec;
    const std::filesystem::path link = std::filesystem::path(tables_.sysDevBlock) / DeviceName(device);
    std::filesystem::path real = std::filesystem::canonical(link, ec);
    return ec ? std::filesystem::path() : real;
  }

  // The block device a file system with device number `fileSystem` is
  // stored on: the number itself for most, the mount table's source for
  // those (such as btrfs) that give their files a number of their own.
  std::optional<dev_t> DeviceOfFileSystem(dev_t fileSystem) {
    if (!SysEntry(fileSystem).empty()) return fileSystem;
    if (!mountinfoRead_) {
      std::ifstream in(tables_.mountinfo);
      std::stringstream text;
      text << in.rdbuf();
      mountinfo_ = text.str();
      mountinfoRead_ = true;
    }
    const std::string source = MountSourceOf(mountinfo_, major(fileSystem), minor(fileSystem));
    struct stat info {};
    if (source.empty() || source[0] != '/' || ::stat(source.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) {
      return std::nullopt;
    }
    return info.st_rdev;
  }

  const StorageStack::Tables& tables_;
  std::vector<Place> found_;
  std::string mountinfo_;
  bool mountinfoRead_ = false;
};

bool Contains(const std::vector<Place>& places, const Place& wanted) {
  for (const Place& place : places) {
    if (place == wanted) return true;
  }
  return false;
}

// Follows a chain of symbolic links from `path` that ends at a name that
// does not exist yet: the path a new file would be created at.
std::filesystem::path WhereCreated(std::filesystem::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) break;
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

}  // namespace

bool StorageStack::WriteReaches(const struct stat& target, const struct stat& source) const {
  const Place written = PlaceOf(target);
  const Place read = PlaceOf(source);
  Layers layers(tables_);
  // The same place, a place the source is kept on (its device, the file
  // behind its loop device), or a place kept on the source.
  return Contains(layers.Below(read), written) || Contains(layers.Below(written), read);
}

bool StorageStack::WriteReaches(const std::string& target, const std::string& source) const {
  struct stat sourceInfo {};
  if (target.empty() || source.empty() || ::stat(source.c_str(), &sourceInfo) != 0) return false;
  struct stat targetInfo {};
  if (::stat(target.c_str(), &targetInfo) != 0) {
    // A new file: it lands on the file system of the folder it goes into.
    std::filesystem::path folder = WhereCreated(target).parent_path();
    if (folder.empty()) folder = ".";
    if (::stat(folder.c_str(), &targetInfo) != 0) return false;  // it cannot be created at all
  }
  return WriteReaches(targetInfo, sourceInfo);
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat infoA {};
  struct stat infoB {};
  const bool aExists = ::stat(a.c_str(), &infoA) == 0;
  const bool bExists = ::stat(b.c_str(), &infoB) == 0;
  if (aExists || bExists) return aExists && bExists && infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
  std::error_code ec;
  const auto place = [&ec](const std::string& path) {
    return std::filesystem::weakly_canonical(std::filesystem::absolute(WhereCreated(path)), ec);
  };
  const std::filesystem::path placeA = place(a);
  if (ec) return false;
  const std::filesystem::path placeB = place(b);
  return !ec && placeA == placeB;
}
