#include "media/drive_a.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "media/block_device_source.h"
#include "media/ddrescue_mapfile.h"
#include "media/file_io.h"
#include "media/floppy_drive_finder.h"
#include "media/image_format.h"
#include "media/mountinfo.h"
#include "media/rescued_sector_source.h"

namespace {

std::mutex g_mutex;
DriveAConfig g_config;
std::function<std::unique_ptr<SectorSource>()> g_factory;

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// The whole disk a partition belongs to, from sysfs; `device` itself when it
// is not a partition or sysfs does not say.
dev_t WholeDisk(dev_t device) {
  const std::string node =
      "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(node, ec);
  if (ec || !std::filesystem::exists(real / "partition", ec)) return device;
  std::ifstream in(real.parent_path() / "dev");
  unsigned diskMajor = 0;
  unsigned diskMinor = 0;
  char colon = 0;
  if (!(in >> diskMajor >> colon >> diskMinor) || colon != ':') return device;
  return makedev(diskMajor, diskMinor);
}

// True when `device` is the block device `disk` or one of its partitions.
bool IsOnDisk(dev_t device, dev_t disk) { return device == disk || WholeDisk(device) == disk; }

// True when the file system with device number `fileSystem` is stored on the
// block device `disk` (or a partition of it). File systems such as btrfs show
// their files with a number of their own, so the mount table's source device
// is checked as well.
bool FileSystemLivesOn(dev_t fileSystem, dev_t disk) {
  if (IsOnDisk(fileSystem, disk)) return true;
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = MountSourceOf(text.str(), major(fileSystem), minor(fileSystem));
  struct stat info {};
  if (source.empty() || source[0] != '/' || ::stat(source.c_str(), &info) != 0) return false;
  return S_ISBLK(info.st_mode) && IsOnDisk(info.st_rdev, disk);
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

void ConfigureDriveA(const DriveAConfig& config) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_config = config;
}

const DriveAConfig& DriveAConfiguration() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_config;
}

std::string ResolveDriveAPath() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_config.path.empty()) return g_config.path;
  }
  return FindFloppyDrive("/dev/fd0", "/sys/block", "/dev");
}

namespace {

// Up to kRecogniseBytes leading bytes of the file at `path`; none for a
// directory or a file that cannot be read (its opener then says why).
std::vector<std::uint8_t> LeadingBytes(const std::string& path) {
  std::vector<std::uint8_t> head(kRecogniseBytes);
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  std::size_t have = 0;
  while (have < head.size()) {
    const ssize_t n = ::pread(fd.Get(), head.data() + have, head.size() - have, static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  head.resize(have);
  return head;
}

// The format of the image at `path`: the one named in `name`, else the
// first that recognises the file.
const ImageFormat* FormatOf(const std::string& path, const std::string& name, std::string* error) {
  if (!name.empty()) {
    const ImageFormat* format = FindImageFormat(name);
    if (format == nullptr) SetError(error, "unknown image format '" + name + "'");
    return format;
  }
  const std::vector<std::uint8_t> head = LeadingBytes(path);
  for (const ImageFormat& format : ImageFormats()) {
    if (format.recognise(path, head)) return &format;
  }
  return nullptr;  // not even a raw image: its opener would have taken any file
}

}  // namespace

std::unique_ptr<SectorSource> OpenDriveA(std::string* error, std::string* warning) {
  std::function<std::unique_ptr<SectorSource>()> factory;
  DriveAConfig config;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    factory = g_factory;
    config = g_config;
  }
  if (warning != nullptr) warning->clear();
  if (factory) {
    std::unique_ptr<SectorSource> source = factory();
    if (source == nullptr) SetError(error, "drive A: has no disk");
    return source;
  }

  const std::string path = ResolveDriveAPath();
  if (path.empty()) {
    SetError(error, "drive A: has no disk: no source given, no /dev/fd0 and no removable 1.44 MB drive");
    return nullptr;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    SetError(error, CannotOpenMessage(path, errno));
    return nullptr;
  }
  std::unique_ptr<SectorSource> source;
  if (S_ISBLK(info.st_mode)) {
    if (!config.format.empty() && config.format != "raw") {
      SetError(error, "'" + path + "' is a block device: it can only be read raw, not as --format=" + config.format);
      return nullptr;
    }
    source = BlockDeviceSource::Open(path, config.media, error, warning);
  } else {
    const ImageFormat* format = FormatOf(path, config.format, error);
    if (format == nullptr) return nullptr;
    source = format->open(path, config.media, error, warning);
  }
  if (source == nullptr || config.mapfile.empty()) return source;

  std::optional<DdrescueMapfile> map = DdrescueMapfile::Load(config.mapfile, error);
  if (!map) return nullptr;
  return std::make_unique<RescuedSectorSource>(std::move(source), std::move(*map));
}

DiskGeometry DriveAGeometry() {
  const std::unique_ptr<SectorSource> source = OpenDriveA();
  return source != nullptr ? source->Geometry() : kHighDensity1440;
}

void SetDriveASourceFactoryForTesting(std::function<std::unique_ptr<SectorSource>()> factory) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_factory = std::move(factory);
}

bool WouldOverwriteDriveA(const std::string& outputPath) {
  const std::string sourcePath = ResolveDriveAPath();
  struct stat source {};
  if (sourcePath.empty() || outputPath.empty() || ::stat(sourcePath.c_str(), &source) != 0) return false;

  struct stat output {};
  if (::stat(outputPath.c_str(), &output) == 0) {
    if (output.st_dev == source.st_dev && output.st_ino == source.st_ino) return true;
    if (S_ISBLK(source.st_mode) && S_ISBLK(output.st_mode) && IsOnDisk(output.st_rdev, source.st_rdev)) {
      return true;
    }
  } else {
    // A new file: it lands on the file system of the directory it goes into.
    std::filesystem::path parent = WhereCreated(outputPath).parent_path();
    if (parent.empty()) parent = ".";
    if (::stat(parent.c_str(), &output) != 0) return false;  // it cannot be created at all
  }
  return S_ISBLK(source.st_mode) && FileSystemLivesOn(output.st_dev, source.st_rdev);
}
