/*
 * Recognises SCP, HFE and KryoFlux images and opens them as sector sources. The probes judge by
 * leading bytes, and for KryoFlux by file names too, without parsing the image. Each open function
 * builds its format's FluxImage and hands it to Decode, where the three paths meet in one
 * FluxSectorSource. A stage that fails returns null, and the stages after it are skipped.
 */
#include "media/flux/flux_formats.h"

#include <cstring>
#include <filesystem>

#include "media/flux/byte_source.h"
#include "media/flux/flux_sector_source.h"
#include "media/flux/hfe_image.h"
#include "media/flux/kryoflux_image.h"
#include "media/flux/scp_image.h"
#include "platform/system/path.h"

namespace {

constexpr std::uint8_t kOutOfBand = 0x0D;
constexpr std::uint8_t kLastOutOfBandType = 0x04;

// A head shorter than the signature is no match; testing the size first keeps memcmp inside the
// span.
bool StartsWith(std::span<const std::uint8_t> head, const char* signature) {
  const std::size_t n = std::strlen(signature);
  return head.size() >= n && std::memcmp(head.data(), signature, n) == 0;
}

std::unique_ptr<SectorSource> Decode(std::unique_ptr<FluxImage> image, const std::string& path,
                                     const MediaOptions& options, std::string* error) {
  // A null image is passed on with the error string left as the image's opener left it.
  if (!image) return nullptr;
  return FluxSectorSource::Open(std::move(image), path, options.keepDamaged, error);
}

}  // namespace

bool RecogniseScp(const std::string& /*path*/, std::span<const std::uint8_t> head) { return StartsWith(head, "SCP"); }

std::unique_ptr<SectorSource> OpenScp(const std::string& path, const MediaOptions& options, std::string* error,
                                      std::string* warning) {
  auto file = FileByteSource::Open(path, error);
  if (!file) return nullptr;
  return Decode(ScpImage::Open(std::move(file), path, error, warning), path, options, error);
}

bool RecogniseHfe(const std::string& /*path*/, std::span<const std::uint8_t> head) {
  return StartsWith(head, "HXCPICFE") || StartsWith(head, "HXCHFEV3");
}

std::unique_ptr<SectorSource> OpenHfe(const std::string& path, const MediaOptions& options, std::string* error,
                                      std::string* /*warning*/) {
  auto file = FileByteSource::Open(path, error);
  if (!file) return nullptr;
  return Decode(HfeImage::Open(std::move(file), path, error), path, options, error);
}

bool RecogniseKryoFlux(const std::string& path, std::span<const std::uint8_t> head) {
  namespace fs = std::filesystem;
  // With ec, a path that cannot be examined counts as no folder instead of throwing, and goes on
  // to the file name test.
  std::error_code ec;
  const fs::path given = PathFromUtf8(path);
  if (fs::is_directory(given, ec)) {
    for (const auto& entry : fs::directory_iterator(given, ec)) {
      if (ParseKryoFluxName(Utf8Path(entry.path().filename()), nullptr, nullptr, nullptr)) return true;
    }
    return false;
  }
  // The name alone is not enough: a raw sector image may also be called track00.0.raw. One
  // starting EB 3C fails here, while 0D 04 passes.
  return ParseKryoFluxName(Utf8Path(given.filename()), nullptr, nullptr, nullptr) && head.size() >= 2 &&
         head[0] == kOutOfBand && head[1] >= 1 && head[1] <= kLastOutOfBandType;
}

std::unique_ptr<SectorSource> OpenKryoFlux(const std::string& path, const MediaOptions& options,
                                           std::string* error, std::string* warning) {
  return Decode(KryoFluxImage::Open(path, error, warning), path, options, error);
}
