// PixelGrid: a picture the resource generators draw on, width x height
// pixels of any pixel type, top row first. Drawing outside it is ignored.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/pixel_font.h"

template <typename Pixel>
class PixelGrid {
 public:
  PixelGrid(int width, int height, Pixel background = Pixel{})
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), background) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The pixel at (x, y), which must lie inside the picture.
  Pixel Get(int x, int y) const { return pixels_[Index(x, y)]; }

  void Set(int x, int y, Pixel p) {
    if (x >= 0 && x < width_ && y >= 0 && y < height_) pixels_[Index(x, y)] = p;
  }
  // The rectangle with corners (x0, y0) and (x1, y1), both included.
  void Fill(int x0, int y0, int x1, int y1, Pixel p) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) Set(x, y, p);
    }
  }
  // The rectangle's edges only.
  void Outline(int x0, int y0, int x1, int y1, Pixel p) {
    Fill(x0, y0, x1, y0, p);
    Fill(x0, y1, x1, y1, p);
    Fill(x0, y0, x0, y1, p);
    Fill(x1, y0, x1, y1, p);
  }
  // The inked pixels of `glyph`, its top left corner at (left, top).
  void Glyph(const PixelGlyph& glyph, int left, int top, Pixel p) {
    for (int y = 0; y < glyph.height; ++y) {
      for (int x = 0; x < glyph.width; ++x) {
        if (glyph.Ink(x, y)) Set(left + x, top + y, p);
      }
    }
  }

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }

  int width_;
  int height_;
  std::vector<Pixel> pixels_;
};
