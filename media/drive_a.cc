/*
 * Holds one process-wide configuration and an optional replacement factory, and builds a sector
 * source from them on request. OpenDriveA copies both under the mutex and then works on the
 * copies: the factory wins outright, otherwise the path is resolved, opened as a block device or
 * through an image format, and wrapped with the mapfile if one is set. The opened source is not
 * kept, so DriveAGeometry and DescribeDriveA open it anew for one answer and close it again.
 */
#include "media/drive_a.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "media/block_device_source.h"
#include "media/ddrescue_mapfile.h"
#include "media/floppy_drive_finder.h"
#include "media/image_format.h"
#include "media/rescued_sector_source.h"
#include "media/storage_stack.h"
#include "platform/system/file.h"

namespace {

// Guards g_config and g_factory. It is not recursive, so callers let go of it before they call
// ResolveDriveAPath, which locks it again.
std::mutex g_mutex;
DriveAConfig g_config;
std::function<std::unique_ptr<SectorSource>()> g_factory;

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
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
  return FindSystemFloppyDrive();
}

namespace {

// Up to kRecogniseBytes leading bytes of the file at `path`; none for a
// directory or a file that cannot be read (its opener then says why).
std::vector<std::uint8_t> LeadingBytes(const std::string& path) {
  std::vector<std::uint8_t> head(kRecogniseBytes);
  ReadOnlyFile file;
  FileInfo info;
  if (!file.Open(path) || !file.Describe(info) || info.kind != FileKind::kRegular) return {};
  // A short file shrinks the buffer to what was read. The clamp to 0 matters because a negative
  // result cast to size_t would ask for an enormous vector.
  head.resize(static_cast<std::size_t>(std::max<std::int64_t>(file.ReadAt(head.data(), head.size(), 0), 0)));
  return head;
}

// The format of the image at `path`: the one named in `name`, else the
// first that recognises the file.
const ImageFormat* FormatOf(const std::string& path, const std::string& name, std::string* error) {
  // A given name settles the format without reading the file, so an unknown name is an error and
  // does not fall back to recognition.
  if (!name.empty()) {
    const ImageFormat* format = FindImageFormat(name);
    if (format == nullptr) SetError(error, "unknown image format '" + name + "'");
    return format;
  }
  const std::vector<std::uint8_t> head = LeadingBytes(path);
  // The first match wins, so the order of ImageFormats decides between formats that accept the
  // same file.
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
  // Cleared before any return, so a caller's old text cannot pass for a warning about this source.
  if (warning != nullptr) warning->clear();
  if (factory) {
    std::unique_ptr<SectorSource> source = factory();
    if (source == nullptr) SetError(error, "drive A: has no disk");
    return source;
  }

  const std::string path = ResolveDriveAPath();
  if (path.empty()) {
    SetError(error, "drive A: has no disk: no source given, " + NoSystemFloppyDrive());
    return nullptr;
  }
  FileInfo info;
  std::string reason;
  if (!DescribePath(path, info, &reason)) {
    SetError(error, CannotOpenMessage(path, reason));
    return nullptr;
  }
  std::unique_ptr<SectorSource> source;
  if (info.kind == FileKind::kBlockDevice) {
    // An empty format and the raw one both pass; another name is refused rather than silently
    // ignored.
    if (!config.format.empty() && config.format != kRawFormatName) {
      SetError(error, "'" + path + "' is a block device: it can only be read raw, not as --format=" + config.format);
      return nullptr;
    }
    source = BlockDeviceSource::Open(path, config.media, error, warning);
  } else {
    const ImageFormat* format = FormatOf(path, config.format, error);
    if (format == nullptr) return nullptr;
    source = format->open(path, config.media, error, warning);
    // Only the raw format takes its layout from --geometry. For the others the option is reported
    // as unused, joined with "; " to a warning the opener may already have left.
    const bool ownLayout = std::string(format->name) != kRawFormatName;
    if (source != nullptr && ownLayout && config.media.geometry && warning != nullptr) {
      const std::string unused =
          "--geometry is not used: '" + path + "' (" + format->description + ") records its own layout";
      *warning = warning->empty() ? unused : *warning + "; " + unused;
    }
  }
  if (source == nullptr || config.mapfile.empty()) return source;

  // Loaded after the source has opened, so a bad image is reported before a bad mapfile. If
  // loading fails, the opened source is released on return.
  std::optional<DdrescueMapfile> map = DdrescueMapfile::Load(config.mapfile, error);
  if (!map) return nullptr;
  return std::make_unique<RescuedSectorSource>(std::move(source), std::move(*map));
}

DiskGeometry DriveAGeometry() {
  const std::unique_ptr<SectorSource> source = OpenDriveA();
  return source != nullptr ? source->Geometry() : kHighDensity1440;
}

DriveADescription DescribeDriveA() {
  DriveADescription d;
  const std::unique_ptr<SectorSource> source = OpenDriveA(&d.error, &d.warning);
  d.geometry = source != nullptr ? source->Geometry() : kHighDensity1440;
  bool injected = false;
  std::string format;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    injected = static_cast<bool>(g_factory);
    format = g_config.format;
  }
  if (injected) return d;
  // Set before the null check, so a source that fails to open is still named to the user.
  d.path = ResolveDriveAPath();
  if (source == nullptr) return d;
  d.error.clear();
  struct stat info {};
  if (::stat(d.path.c_str(), &info) == 0 && S_ISBLK(info.st_mode)) {
    d.kind = "floppy drive";
  } else if (const ImageFormat* kind = FormatOf(d.path, format, nullptr)) {
    d.kind = kind->description;
  }
  return d;
}

void SetDriveASourceFactoryForTesting(std::function<std::unique_ptr<SectorSource>()> factory) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_factory = std::move(factory);
}

DriveAPart DriveAPartOverwrittenBy(const std::string& outputPath) {
  std::string mapfile;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    mapfile = g_config.mapfile;
  }
  const StorageStack storage;
  // The source is asked about first, so an output that reaches both source and mapfile is reported
  // as kSource.
  if (storage.WriteReaches(outputPath, ResolveDriveAPath())) return DriveAPart::kSource;
  if (storage.WriteReaches(outputPath, mapfile)) return DriveAPart::kMapfile;
  return DriveAPart::kNone;
}
