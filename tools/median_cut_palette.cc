/*
 * Reduces a colour histogram to a short palette and matches single colours against one.
 * MedianCutPalette puts the whole histogram in one box, splits one box per round, then averages
 * each box and pads the result. NearestColor is a separate linear search over a finished palette.
 */
#include "tools/median_cut_palette.h"

#include <algorithm>
#include <cstddef>
#include <utility>

std::vector<Rgb> MedianCutPalette(const std::map<Rgb, long>& histogram, int size) {
  struct Box {
    std::vector<std::pair<Rgb, long>> colors;
    long Weight() const {
      long w = 0;
      for (const auto& c : colors) w += c.second;
      return w;
    }
    int WidestChannel(int& range) const {
      int best = 0;
      // Starting below zero lets a box with no spread still report range 0; on a tie the earlier
      // channel wins.
      range = -1;
      for (int ch = 0; ch < 3; ++ch) {
        int lo = 255, hi = 0;
        for (const auto& c : colors) {
          lo = std::min(lo, c.first[static_cast<std::size_t>(ch)]);
          hi = std::max(hi, c.first[static_cast<std::size_t>(ch)]);
        }
        if (hi - lo > range) {
          range = hi - lo;
          best = ch;
        }
      }
      return best;
    }
  };
  std::vector<Box> boxes(1);
  for (const auto& entry : histogram) boxes[0].colors.push_back(entry);
  while (boxes.size() < static_cast<std::size_t>(size)) {
    int pick = -1;
    int pickRange = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].colors.size() < 2) continue;
      int range = 0;
      boxes[i].WidestChannel(range);
      // Histogram keys are distinct, so two colours differ in some channel; pick stays -1 only
      // when no box holds two.
      if (range > pickRange) {
        pickRange = range;
        pick = static_cast<int>(i);
      }
    }
    if (pick < 0) break;
    Box& box = boxes[static_cast<std::size_t>(pick)];
    int range = 0;
    const std::size_t ch = static_cast<std::size_t>(box.WidestChannel(range));
    std::sort(box.colors.begin(), box.colors.end(),
              [ch](const auto& a, const auto& b) { return a.first[ch] < b.first[ch]; });
    const long half = box.Weight() / 2;
    long seen = 0;
    std::size_t cut = 1;
    // The limit keeps both halves non-empty: counts 1, 1, 1, 5 give half 4, seen stops at 2, and
    // cut ends at 3.
    for (; cut < box.colors.size() - 1; ++cut) {
      seen += box.colors[cut - 1].second;
      if (seen >= half) break;
    }
    Box upper;
    upper.colors.assign(box.colors.begin() + static_cast<std::ptrdiff_t>(cut), box.colors.end());
    // Trim before the push_back, which may reallocate boxes and invalidate box.
    box.colors.resize(cut);
    boxes.push_back(std::move(upper));
  }
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.Weight() > b.Weight(); });
  std::vector<Rgb> palette;
  for (const Box& box : boxes) {
    double r = 0, g = 0, b = 0, w = 0;
    for (const auto& [rgb, count] : box.colors) {
      r += rgb[0] * double(count);
      g += rgb[1] * double(count);
      b += rgb[2] * double(count);
      w += double(count);
    }
    palette.push_back(RoundedRgb(r / w, g / w, b / w));
  }
  for (int grey = 0; palette.size() < static_cast<std::size_t>(size); ++grey) {  // unused entries
    // 37 is coprime to 256, so up to 256 greys stay distinct; the eighth wraps from 259 to 3.
    const int v = (grey * 37) % 256;
    palette.push_back({v, v, v});
  }
  return palette;
}

std::uint8_t NearestColor(const std::vector<Rgb>& palette, const Rgb& c) {
  std::size_t best = 0;
  // Negative means nothing measured yet.
  long bestDistance = -1;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    long d = 0;
    for (std::size_t ch = 0; ch < 3; ++ch) {
      const long e = palette[i][ch] - c[ch];
      d += e * e;
    }
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}
