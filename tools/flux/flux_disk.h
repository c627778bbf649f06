// A whole disk rendered as flux: the layout of the usual PC disk sizes, and
// the rendering of a raw image's tracks one after another.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "tools/flux/flux_damage.h"
#include "tools/flux/flux_renderer.h"
#include "tools/flux/mfm_track_encoder.h"

struct FluxDiskLayout {
  std::uint16_t cylinders = 80;
  std::uint16_t heads = 2;
  TrackFormat track;  // sectors, size, gaps, bytes a turn
  double cellNs = 1000;

  std::size_t TrackDataBytes() const { return std::size_t{track.sectors} << (7 + track.sizeCode); }
};

// The layout of a PC disk whose raw image has `bytes` bytes: 360 KB, 720 KB,
// 1.2 MB or 1.44 MB. Nothing for other sizes.
std::optional<FluxDiskLayout> LayoutForImageSize(std::uint64_t bytes);

// The same for a given geometry at a given data rate (kbit/s) and speed.
FluxDiskLayout LayoutFor(std::uint16_t cylinders, std::uint16_t heads, std::uint16_t sectors, int kbitPerSecond,
                         int rpm);

// Every sector of cylinders [first, last] of `layout`, as damage candidates.
std::vector<SectorKey> SectorsOf(const FluxDiskLayout& layout, std::uint16_t first, std::uint16_t last);

// Renders the tracks of cylinders [first, last] of raw `image` (in image
// order: cylinder, head, sector), calling `emit` for each in that order.
void RenderDisk(std::span<const std::uint8_t> image, const FluxDiskLayout& layout, std::uint16_t first,
                std::uint16_t last, const DamageMap& damage, const FluxRenderOptions& options,
                const std::function<void(std::uint16_t, std::uint16_t, const RenderedTrack&)>& emit);
