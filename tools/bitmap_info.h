// The picture format that an AVI video stream and each image of an icon file
// both begin with: a BITMAPINFOHEADER (40 bytes, little-endian) and then the
// palette, a blue, green, red, zero quad for each colour.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/rgb.h"
#include "tools/riff_writer.h"

struct BitmapInfo {
  static constexpr std::uint32_t kRgb = 0;   // rows as they are
  static constexpr std::uint32_t kRle8 = 1;  // 8-bit run-length codes

  std::uint32_t width = 0;
  std::uint32_t height = 0;  // an icon image counts its mask rows too
  std::uint16_t bitCount = 8;
  std::uint32_t compression = kRgb;
  std::uint32_t imageSize = 0;        // bytes of the picture
  std::uint32_t colorsImportant = 0;  // 0: all of them
};

// Writes the header, giving the palette's size as the colours used, then the
// palette.
void WriteBitmapInfo(RiffWriter& w, const BitmapInfo& info, const std::vector<Rgb>& palette);
