// Test helpers: a small text disk rendered as flux through the generator's
// library, opened again through the readers, and read sector by sector.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/flux/byte_source.h"
#include "media/flux/flux_sector_source.h"
#include "media/flux/hfe_image.h"
#include "media/flux/kryoflux_image.h"
#include "media/flux/scp_image.h"
#include "tools/flux/flux_disk.h"
#include "tools/flux/flux_writers.h"

// A 1.44 MB disk's worth of text: sentences whose words say where they lie,
// so a misplaced or damaged sector shows.
inline std::vector<std::uint8_t> TextDisk(std::size_t bytes = 1474560) {
  std::vector<std::uint8_t> disk;
  disk.reserve(bytes);
  // The last sentence usually runs past the requested size, and the resize after the loop cuts it
  // to exactly `bytes`.
  for (int n = 0; disk.size() < bytes; ++n) {
    // The floppy number steps by 7 modulo 97, so sentence 13 names 91 and sentence 14 names 1 (98
    // % 97).
    const std::string line = "Sentence " + std::to_string(n) + " tells of floppy number " + std::to_string(n * 7 % 97) +
                             ", quietly rescued.\r\n";
    disk.insert(disk.end(), line.begin(), line.end());
  }
  disk.resize(bytes);
  return disk;
}

enum class FluxFormat { kScp, kHfe1, kHfe3, kKryoFlux };

// The bytes of an SCP image of `disk` (1.44 MB layout), cylinders [0, cylinders).
inline std::vector<std::uint8_t> RenderScp(const std::vector<std::uint8_t>& disk, std::uint16_t cylinders,
                                           const DamageMap& damage, const FluxRenderOptions& options) {
  ScpWriter scp(options.revolutions);
  // RenderDisk takes the last cylinder inclusively, hence the minus one: 80 cylinders render as 0
  // to 79. `cylinders` must be at least 1, because 0 would turn into 65535 in the cast.
  RenderDisk(disk, *LayoutForImageSize(1474560), 0, static_cast<std::uint16_t>(cylinders - 1), damage, options,
             [&](std::uint16_t c, std::uint16_t h, const RenderedTrack& track) { scp.AddTrack(c, h, track); });
  return scp.Bytes();
}

// Passes no place for an error text, so a caller that wants the reason for a failed open should
// use RenderImage.
inline std::unique_ptr<FluxImage> OpenScpBytes(std::vector<std::uint8_t> bytes) {
  return ScpImage::Open(std::make_unique<MemoryByteSource>(std::move(bytes)), "disk.scp", nullptr, nullptr);
}

// `disk` (1.44 MB layout) rendered for cylinders [0, cylinders) in `format`,
// opened as a FluxImage.
struct RenderedImage {
  std::unique_ptr<FluxImage> image;
  // Handed to the opener of the chosen format as the place for its error text.
  std::string error;
};

inline RenderedImage RenderImage(const std::vector<std::uint8_t>& disk, FluxFormat format, std::uint16_t cylinders,
                                 const DamageMap& damage, const FluxRenderOptions& options,
                                 const FluxDiskLayout& layout = *LayoutForImageSize(1474560)) {
  // Both writers are built whatever the format, but the callback below adds tracks only to the one
  // that `format` selects. For KryoFlux neither gets any.
  ScpWriter scp(options.revolutions);
  HfeWriter hfe(format == FluxFormat::kHfe3 ? 3 : 1, layout.cellNs);
  // Shared because the read callback given to OpenFiles captures it by value. The streams then
  // last as long as any copy of that callback, even after this function has returned.
  auto streams = std::make_shared<std::map<std::string, std::vector<std::uint8_t>>>();
  std::map<std::pair<std::uint16_t, std::uint16_t>, std::string> names;
  RenderDisk(disk, layout, 0, static_cast<std::uint16_t>(cylinders - 1), damage, options,
             [&](std::uint16_t c, std::uint16_t h, const RenderedTrack& track) {
               if (format == FluxFormat::kScp) scp.AddTrack(c, h, track);
               if (format == FluxFormat::kHfe1 || format == FluxFormat::kHfe3) hfe.AddTrack(c, h, track);
               if (format == FluxFormat::kKryoFlux) {
                 // One name links the two maps: `names` tells OpenFiles which file holds a
                 // cylinder and head, and `streams` holds that file's bytes for the callback to
                 // find.
                 const std::string name = KryoFluxFileName(c, h);
                 (*streams)[name] = KryoFluxStreamBytes(track);
                 names[{c, h}] = name;
               }
             });
  RenderedImage out;
  switch (format) {
    case FluxFormat::kScp:
      out.image = ScpImage::Open(std::make_unique<MemoryByteSource>(scp.Bytes()), "disk.scp", &out.error, nullptr);
      break;
    case FluxFormat::kHfe1:
    case FluxFormat::kHfe3:
      out.image = HfeImage::Open(std::make_unique<MemoryByteSource>(hfe.Bytes()), "disk.hfe", &out.error);
      break;
    case FluxFormat::kKryoFlux:
      out.image = KryoFluxImage::OpenFiles(
          names,
          [streams](const std::string& path, std::vector<std::uint8_t>& bytes, std::string*) {
            auto it = streams->find(path);
            // A name that was never rendered is reported as a failed read, with no error text set.
            if (it == streams->end()) return false;
            bytes = it->second;
            return true;
          },
          &out.error, nullptr);
      break;
  }
  return out;
}
