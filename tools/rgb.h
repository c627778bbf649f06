// A colour of the generators' pictures as 8-bit red, green and blue.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

using Rgb = std::array<int, 3>;  // red, green, blue, each 0 to 255

// The colour nearest to channels given as real numbers, each rounded and
// clamped to 0..255.
inline Rgb RoundedRgb(double red, double green, double blue) {
  auto channel = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
  return {channel(red), channel(green), channel(blue)};
}
