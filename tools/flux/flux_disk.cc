/*
 * Turns a disk's geometry, data rate and speed into a layout, and renders a raw image track by
 * track from it. LayoutForImageSize and LayoutFor supply the FluxDiskLayout that SectorsOf and
 * RenderDisk take. Both of these include the last cylinder but stop at the layout's own count, so
 * for one range the keys from SectorsOf cover the tracks that RenderDisk renders.
 */
#include "tools/flux/flux_disk.h"

#include <algorithm>

namespace {

constexpr double kSecondsPerMinute = 60;
constexpr std::uint8_t kGap3Size512 = 84;

struct KnownDisk {
  std::uint64_t bytes;
  std::uint16_t cylinders, heads, sectors;
  int kbitPerSecond, rpm;
};
constexpr KnownDisk kKnownDisks[] = {
    {368640, 40, 2, 9, 250, 300},
    {737280, 80, 2, 9, 250, 300},
    {1228800, 80, 2, 15, 500, 360},
    {1474560, 80, 2, 18, 500, 300},
};

}  // namespace

FluxDiskLayout LayoutFor(std::uint16_t cylinders, std::uint16_t heads, std::uint16_t sectors, int kbitPerSecond,
                         int rpm) {
  FluxDiskLayout layout;
  layout.cylinders = cylinders;
  layout.heads = heads;
  layout.track.sectors = sectors;
  layout.track.sizeCode = 2;
  layout.track.gap3 = kGap3Size512;
  // At 500 kbit/s and 300 rpm this is 62500 bytes a second for 0.2 s, 12500 bytes a turn; at 360
  // rpm 10416.67 is cut to 10416.
  layout.track.trackBytes =
      static_cast<std::size_t>(kbitPerSecond * 1000.0 / 8 * kSecondsPerMinute / rpm);
  // A data bit takes two MFM cells, hence the 2: 500 kbit/s gives 1000 ns and 250 gives 2000.
  layout.cellNs = 1e9 / (2.0 * kbitPerSecond * 1000.0);
  return layout;
}

std::optional<FluxDiskLayout> LayoutForImageSize(std::uint64_t bytes) {
  for (const KnownDisk& d : kKnownDisks) {
    if (d.bytes == bytes) return LayoutFor(d.cylinders, d.heads, d.sectors, d.kbitPerSecond, d.rpm);
  }
  return std::nullopt;
}

std::vector<SectorKey> SectorsOf(const FluxDiskLayout& layout, std::uint16_t first, std::uint16_t last) {
  std::vector<SectorKey> keys;
  for (std::uint16_t c = first; c <= last && c < layout.cylinders; ++c) {
    for (std::uint16_t h = 0; h < layout.heads; ++h) {
      for (int r = 1; r <= layout.track.sectors; ++r) keys.emplace_back(c, h, static_cast<std::uint8_t>(r));
    }
  }
  return keys;
}

void RenderDisk(std::span<const std::uint8_t> image, const FluxDiskLayout& layout, std::uint16_t first,
                std::uint16_t last, const DamageMap& damage, const FluxRenderOptions& options,
                const std::function<void(std::uint16_t, std::uint16_t, const RenderedTrack&)>& emit) {
  FluxRenderOptions perDisk = options;
  perDisk.cellNs = layout.cellNs;
  const std::size_t trackBytes = layout.TrackDataBytes();
  for (std::uint16_t c = first; c <= last && c < layout.cylinders; ++c) {
    for (std::uint16_t h = 0; h < layout.heads; ++h) {
      const std::size_t at = (std::size_t{c} * layout.heads + h) * trackBytes;
      // A subspan may not start past the image's end, so a track beyond it gets empty data, and
      // one the image cuts short gets the bytes that are left.
      const std::span<const std::uint8_t> data = at >= image.size()
                                                     ? std::span<const std::uint8_t>()
                                                     : image.subspan(at, std::min(trackBytes, image.size() - at));
      emit(c, h, RenderTrack(c, h, data, layout.track, damage, perDisk));
    }
  }
}
