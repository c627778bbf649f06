// The pictures of the scan animation: a bare floppy disk turns under a read
// head; letters rise from the head and fly onto a sheet of paper, where they
// make up words, while stray bytes drop away on the way. When the sheet is
// full it lifts off, leaving a blank one, and the loop starts again.
#pragma once

#include <vector>

#include "tools/rgb.h"

// The pictures' size, and the loop: kScanFrames frames shown at
// kScanFramesPerSecond.
inline constexpr int kScanWidth = 170;
inline constexpr int kScanHeight = 35;
inline constexpr int kScanFrames = 82;
inline constexpr int kScanFramesPerSecond = 30;

// Frame `frame` (0 to kScanFrames - 1): kScanWidth x kScanHeight colours,
// top row first. The same frame number always gives the same picture.
std::vector<Rgb> DrawScanFrame(int frame);
