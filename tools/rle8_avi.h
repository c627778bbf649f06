// An AVI file of one silent RLE8 video stream, the kind the animation control
// plays: main header, stream header, format (tools/bitmap_info.h), the
// frames in the movie list, and an index that marks the first frame, and
// only that one, as a key frame.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/rgb.h"

struct Rle8Video {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t framesPerSecond = 1;  // more than 0
  std::vector<Rgb> palette;  // at most 256 colours
  // Each frame's RLE8 stream; the first paints every pixel, each later one
  // only what changed since the frame before.
  std::vector<std::vector<std::uint8_t>> frames;
};

// The bytes of the AVI file holding `video`.
std::vector<std::uint8_t> Rle8AviFile(const Rle8Video& video);
