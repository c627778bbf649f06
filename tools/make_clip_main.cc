// make-clip OUT.avi: draws the scan animation (tools/scan_scene.h) and writes
// it as an AVI clip: 170 x 35 pixels, 82 frames at 30 frames per second, 236
// colours, RLE8. Frame 0 is a key frame that paints every pixel; every later
// frame paints only what changed since the frame before. Each frame is read
// back as a player reads it before the clip is written.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/rle8_decoder.h"
#include "tools/median_cut_palette.h"
#include "tools/riff_writer.h"
#include "tools/rle8_avi.h"
#include "tools/rle8_encoder.h"
#include "tools/scan_scene.h"

namespace {

constexpr int kColors = 236;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-clip OUT.avi\n");
    return 1;
  }
  std::vector<std::vector<Rgb>> frames;
  std::map<Rgb, long> histogram;
  for (int f = 0; f < kScanFrames; ++f) {
    frames.push_back(DrawScanFrame(f));
    for (const Rgb& p : frames.back()) ++histogram[p];
  }
  Rle8Video video;
  video.width = kScanWidth;
  video.height = kScanHeight;
  video.framesPerSecond = kScanFramesPerSecond;
  video.palette = MedianCutPalette(histogram, kColors);
  std::map<Rgb, std::uint8_t> lookup;
  for (const auto& entry : histogram) lookup[entry.first] = NearestColor(video.palette, entry.first);

  const Rle8Encoder encoder(kScanWidth, kScanHeight);
  std::vector<std::uint8_t> previous;
  std::vector<std::uint8_t> check(kScanWidth * kScanHeight, 0);
  for (const auto& frame : frames) {
    std::vector<std::uint8_t> indices;
    for (const Rgb& p : frame) indices.push_back(lookup[p]);
    video.frames.push_back(previous.empty() ? encoder.Key(indices) : encoder.Change(previous, indices));
    // Read the frame back as a player would before going on.
    if (previous.empty()) std::fill(check.begin(), check.end(), std::uint8_t{0});
    const Rle8Result result = DecodeRle8(video.frames.back(), kScanWidth, kScanHeight, check);
    if (!result.reachedEnd || result.clipped || check != indices) {
      std::fprintf(stderr, "make-clip: frame %zu does not read back\n", video.frames.size() - 1);
      return 1;
    }
    previous = std::move(indices);
  }

  RiffWriter out;
  out.Bytes(Rle8AviFile(video));
  if (!out.Save(argv[1])) {
    std::fprintf(stderr, "make-clip: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("make-clip: %s, %zu colours drawn, %zu bytes\n", argv[1], histogram.size(), out.Size());
  return 0;
}
