#include "platform/rle8_decoder.h"

#include <cstddef>

namespace {

// The write position: x from the left edge, y counted from the bottom row.
class Cursor {
 public:
  Cursor(int width, int height, std::span<std::uint8_t> pixels)
      : width_(width), height_(height), pixels_(pixels) {}

  void Put(std::uint8_t index, Rle8Result& result) {
    if (x_ < width_ && y_ < height_) {
      const std::size_t row = static_cast<std::size_t>(height_ - 1 - y_);
      pixels_[row * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x_)] = index;
      ++x_;
    } else {
      result.clipped = true;  // the position stays at the edge it crossed
    }
  }
  void Run(std::uint8_t index, int count, Rle8Result& result) {
    int i = 0;
    for (; i < count && x_ < width_ && y_ < height_; ++i) Put(index, result);
    if (i < count) result.clipped = true;
  }
  void NextLine() {
    x_ = 0;
    if (y_ < height_) ++y_;
  }
  void Move(int dx, int dy, Rle8Result& result) {
    x_ += dx;
    y_ += dy;
    if (x_ > width_) { x_ = width_; result.clipped = true; }
    if (y_ > height_) { y_ = height_; result.clipped = true; }
  }

 private:
  int width_;
  int height_;
  std::span<std::uint8_t> pixels_;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace

Rle8Result DecodeRle8(std::span<const std::uint8_t> data, int width, int height,
                      std::span<std::uint8_t> pixels) {
  Rle8Result result;
  if (width < 1 || height < 1 ||
      pixels.size() / static_cast<std::size_t>(width) < static_cast<std::size_t>(height)) {
    return result;
  }
  Cursor cursor(width, height, pixels);
  std::size_t pos = 0;
  const std::size_t size = data.size();
  while (pos + 1 < size) {
    const std::uint8_t count = data[pos];
    const std::uint8_t value = data[pos + 1];
    pos += 2;
    if (count > 0) {  // a run of one index
      cursor.Run(value, count, result);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        cursor.NextLine();
        break;
      case 1:  // end of picture
        result.reachedEnd = true;
        return result;
      case 2:  // move right and up
        if (pos + 1 >= size) return result;
        cursor.Move(data[pos], data[pos + 1], result);
        pos += 2;
        break;
      default: {  // literal indices, padded to an even length
        const std::size_t n = value;
        for (std::size_t i = 0; i < n && pos + i < size; ++i) cursor.Put(data[pos + i], result);
        pos += n + (n & 1);
        break;
      }
    }
  }
  return result;
}
