#include <array>
#include <string>

#include "media/archive/archive_formats.h"
#include "media/flux/flux_formats.h"
#include "media/image_format.h"
#include "media/raw_image_source.h"

namespace {

// Tried in this order; the raw image, which any file can be, comes last.
const std::array kFormats = {
    kImageDiskFormat,
    kTeleDiskFormat,
    kCopyQmFormat,
    kScpFormat,
    kHfeFormat,
    kKryoFluxFormat,
    ImageFormat{kRawFormatName, "raw sector image", RecogniseRawImage, OpenRawImage},
};

}  // namespace

std::span<const ImageFormat> ImageFormats() { return kFormats; }

const ImageFormat* FindImageFormat(const std::string& name) {
  for (const ImageFormat& format : kFormats) {
    if (name == format.name) return &format;
  }
  return nullptr;
}
