// make-icon OUT.ico: draws the program's icon, a floppy disk whose label
// carries a line of text, and writes it as a Windows icon file with two
// images, 32 x 32 and 16 x 16, each in the 16 standard colours (4 bits per
// pixel) with a transparency mask.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bitmap_info.h"
#include "tools/pixel_font.h"
#include "tools/pixel_grid.h"
#include "tools/rgb.h"
#include "tools/riff_writer.h"

namespace {

// The 16 standard colours.
const std::vector<Rgb> kColors = {
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0},
    {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};
enum : std::uint8_t { kBlack = 0, kNavy = 4, kSilver = 7, kGrey = 8, kBlue = 12, kWhite = 15 };
constexpr int kClear = -1;

// An icon image: a colour index a pixel, or kClear where it is transparent.
using Icon = PixelGrid<int>;

// `text` in the large capitals, one pixel between letters.
void Text(Icon& icon, const std::string& text, int left, int top, int color) {
  for (char c : text) {
    const PixelGlyph g = LargeGlyph(c);
    icon.Glyph(g, left, top, color);
    left += g.width + 1;
  }
}

// The disk's body from (lo, lo) to (hi, hi) with its top right corner cut off
// by `cut` pixels, outlined in navy.
void Body(Icon& icon, int lo, int hi, int cut) {
  icon.Fill(lo, lo, hi, hi, kBlue);
  icon.Outline(lo, lo, hi, hi, kNavy);
  for (int i = 0; i < cut; ++i) {
    for (int x = hi - cut + 1 + i; x <= hi; ++x) icon.Set(x, lo + i, kClear);
    icon.Set(hi - cut + 1 + i, lo + i, kNavy);
  }
  icon.Set(hi, lo + cut, kNavy);
}

Icon Large() {
  Icon icon(32, 32, kClear);
  Body(icon, 1, 30, 4);
  // The metal shutter with its window.
  icon.Fill(8, 1, 23, 12, kSilver);
  icon.Outline(8, 1, 23, 12, kGrey);
  icon.Fill(9, 2, 9, 11, kWhite);
  icon.Fill(17, 3, 20, 10, kNavy);
  // The label and its text.
  icon.Fill(5, 16, 26, 30, kWhite);
  icon.Fill(5, 16, 26, 16, kSilver);
  Text(icon, "ABC", 7, 18, kBlack);
  icon.Fill(7, 27, 24, 27, kGrey);
  icon.Fill(5, 30, 26, 30, kNavy);
  // Write-protect hole.
  icon.Fill(2, 27, 3, 28, kBlack);
  return icon;
}

Icon Small() {
  Icon icon(16, 16, kClear);
  Body(icon, 0, 15, 2);
  icon.Fill(4, 0, 11, 6, kSilver);
  icon.Outline(4, 0, 11, 6, kGrey);
  icon.Fill(8, 1, 9, 5, kNavy);
  icon.Fill(2, 8, 13, 15, kWhite);
  icon.Fill(2, 15, 13, 15, kNavy);
  icon.Fill(3, 9, 12, 9, kBlack);
  icon.Fill(3, 11, 10, 11, kBlack);
  icon.Fill(3, 13, 11, 13, kBlack);
  icon.Set(7, 9, kWhite);
  icon.Set(6, 11, kWhite);
  icon.Set(4, 13, kWhite);
  icon.Set(9, 13, kWhite);
  return icon;
}

// One image of the icon file: header, palette, colour rows, mask rows, the
// rows bottom first and each padded to four bytes.
std::vector<std::uint8_t> Image(const Icon& icon) {
  const int n = icon.Width();
  const int colorStride = ((n * 4 + 31) / 32) * 4;
  const int maskStride = ((n + 31) / 32) * 4;
  RiffWriter w;
  BitmapInfo format;
  format.width = static_cast<std::uint32_t>(n);
  format.height = static_cast<std::uint32_t>(2 * n);  // colour rows and mask rows
  format.bitCount = 4;
  format.imageSize = static_cast<std::uint32_t>((colorStride + maskStride) * n);
  WriteBitmapInfo(w, format, kColors);
  for (int y = n - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(colorStride), 0);
    for (int x = 0; x < n; ++x) {
      const int c = icon.Get(x, y) == kClear ? kBlack : icon.Get(x, y);
      row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 == 0 ? c << 4 : c);
    }
    w.Bytes(row);
  }
  for (int y = n - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride), 0);
    for (int x = 0; x < n; ++x)
      if (icon.Get(x, y) == kClear) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    w.Bytes(row);
  }
  return w.Data();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-icon OUT.ico\n");
    return 1;
  }
  const std::vector<std::vector<std::uint8_t>> images = {Image(Large()), Image(Small())};
  const std::array<int, 2> sizes = {32, 16};
  RiffWriter w;
  w.U16(0);  // reserved
  w.U16(1);  // an icon
  w.U16(static_cast<std::uint16_t>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    w.U8(static_cast<std::uint8_t>(sizes[i]));
    w.U8(static_cast<std::uint8_t>(sizes[i]));
    w.U8(16);  // colours
    w.U8(0);
    w.U16(1);  // planes
    w.U16(4);  // bits per pixel
    w.U32(static_cast<std::uint32_t>(images[i].size()));
    w.U32(offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) w.Bytes(image);
  if (!w.Save(argv[1])) {
    std::fprintf(stderr, "make-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
