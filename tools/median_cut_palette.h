// Palettes for pictures of more colours than a palette holds.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tools/rgb.h"

// `size` colours (at most 256) to stand for those of `histogram` (each
// colour with the number of pixels that have it). The colours are cut into
// boxes, again and again the box whose widest channel spans most at its
// pixel-weighted median, until there are `size` boxes or none can be cut;
// each box gives its pixel-weighted average colour, the heaviest box first.
// Entries left over are greys. The same histogram gives the same palette.
std::vector<Rgb> MedianCutPalette(const std::map<Rgb, long>& histogram, int size);

// The index of the palette colour nearest to `c` (least squared distance;
// the first of equally near ones).
std::uint8_t NearestColor(const std::vector<Rgb>& palette, const Rgb& c);
