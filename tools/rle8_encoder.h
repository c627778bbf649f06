// Writes pictures of palette indices as RLE8 streams (bottom row first): a
// key picture paints every pixel; a change picture paints only the pixels
// that differ from the previous picture and moves over the rest, relying on
// the reader keeping the previous picture's pixels where nothing is painted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Rle8Encoder {
 public:
  // `width` x `height` pictures, top row first, as the generators draw them.
  Rle8Encoder(int width, int height) : width_(width), height_(height) {}

  std::vector<std::uint8_t> Key(const std::vector<std::uint8_t>& picture) const {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < height_; ++y) {
      Span(out, Row(picture, y), width_);
      if (y + 1 < height_) Escape(out, 0);  // end of line
    }
    Escape(out, 1);  // end of picture
    return out;
  }

  std::vector<std::uint8_t> Change(const std::vector<std::uint8_t>& before,
                                   const std::vector<std::uint8_t>& after) const {
    std::vector<std::uint8_t> out;
    int cx = 0;
    int cy = 0;
    for (int y = 0; y < height_; ++y) {
      const std::uint8_t* old = Row(before, y);
      const std::uint8_t* now = Row(after, y);
      int x = 0;
      while (x < width_) {
        if (old[x] == now[x]) {
          ++x;
          continue;
        }
        // A changed span ends at the first stretch of kGap unchanged pixels:
        // painting a shorter stretch costs less than moving over it.
        int end = x + 1;
        int same = 0;
        for (int i = x + 1; i < width_ && same < kGap; ++i) {
          if (old[i] == now[i]) {
            ++same;
          } else {
            same = 0;
            end = i + 1;
          }
        }
        MoveTo(out, cx, cy, x, y);
        Span(out, now + x, end - x);
        cx = end;
        x = end;
      }
    }
    Escape(out, 1);
    return out;
  }

 private:
  static constexpr int kGap = 5;

  const std::uint8_t* Row(const std::vector<std::uint8_t>& picture, int bottomUpRow) const {
    return picture.data() + static_cast<std::size_t>(height_ - 1 - bottomUpRow) * static_cast<std::size_t>(width_);
  }

  static void Escape(std::vector<std::uint8_t>& out, std::uint8_t code) {
    out.push_back(0);
    out.push_back(code);
  }

  // Moves the write position from (cx, cy) to (x, y), y at or above cy.
  static void MoveTo(std::vector<std::uint8_t>& out, int& cx, int& cy, int x, int y) {
    if (y > cy && x < cx) {
      Escape(out, 0);
      cx = 0;
      ++cy;
    }
    while (x != cx || y != cy) {
      const int dx = x - cx > 255 ? 255 : x - cx;
      const int dy = y - cy > 255 ? 255 : y - cy;
      Escape(out, 2);
      out.push_back(static_cast<std::uint8_t>(dx));
      out.push_back(static_cast<std::uint8_t>(dy));
      cx += dx;
      cy += dy;
    }
  }

  static int RunAt(const std::uint8_t* p, int n) {
    int run = 1;
    while (run < n && run < 255 && p[run] == p[0]) ++run;
    return run;
  }

  // Paints n pixels: repeats as runs, mixed stretches of three or more as
  // literal blocks, and one or two odd pixels as runs of one.
  static void Span(std::vector<std::uint8_t>& out, const std::uint8_t* p, int n) {
    int i = 0;
    while (i < n) {
      const int run = RunAt(p + i, n - i);
      if (run >= 3) {
        out.push_back(static_cast<std::uint8_t>(run));
        out.push_back(p[i]);
        i += run;
        continue;
      }
      int j = i;
      while (j < n && j - i < 255) {
        const int r = RunAt(p + j, n - j);
        if (r >= 3) break;
        j = (j + r - i > 255) ? i + 255 : j + r;
      }
      const int literal = j - i;
      if (literal >= 3) {
        Escape(out, static_cast<std::uint8_t>(literal));
        out.insert(out.end(), p + i, p + j);
        if (literal % 2 != 0) out.push_back(0);
      } else {
        for (int k = i; k < j; ++k) {
          out.push_back(1);
          out.push_back(p[k]);
        }
      }
      i = j;
    }
  }

  int width_;
  int height_;
};
