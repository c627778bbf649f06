// Decoding of 8-bit run-length compressed pictures (the RLE8 scheme of
// Windows bitmaps and of RLE-compressed AVI clips).
#pragma once

#include <cstdint>
#include <span>

// What one decode found out about its input.
struct Rle8Result {
  bool reachedEnd = false;  // an end-of-picture code closed the stream
  bool clipped = false;     // some pixels or moves fell outside the picture
};

// Applies one RLE8 stream to `pixels`, a picture of `width` x `height`
// palette indices stored top row first. The stream runs from the bottom row
// up. Pixels the stream does not write (skipped by a move, left at the end of
// a line or of the picture) keep the values they had, so a stream may paint
// only what changed since the previous picture.
//
// Never reads past `data` nor writes outside the picture: runs and moves that
// leave the picture are cut off at its edge and reported as `clipped`; a
// stream that ends early simply stops. `pixels` must hold width * height
// bytes; with fewer, or with a width or height below 1, nothing is written.
Rle8Result DecodeRle8(std::span<const std::uint8_t> data, int width, int height,
                      std::span<std::uint8_t> pixels);
