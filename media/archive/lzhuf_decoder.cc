/*
 * Turns an LZHUF bit stream back into bytes. The tree yields a symbol, which is either a byte or a
 * match length followed by a distance; both end in `put`, which keeps the output and the window in
 * step.
 */
#include "media/archive/lzhuf_decoder.h"

#include <array>

#include "media/archive/lzhuf_format.h"
#include "media/archive/lzhuf_tree.h"

namespace {

// The input's bits, most significant first; fails at the end.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> in) : in_(in) {}

  bool Bit(int& bit) {
    // Counted in bits, since a code may end anywhere in a byte.
    if (at_ == in_.size() * 8) return false;
    bit = in_[at_ / 8] >> (7 - at_ % 8) & 1;
    ++at_;
    return true;
  }
  bool Bits(int n, unsigned& value) {
    if (in_.size() * 8 - at_ < static_cast<std::size_t>(n)) return false;
    value = 0;
    for (int i = 0; i < n; ++i) {
      int bit = 0;
      Bit(bit);
      value = value << 1 | static_cast<unsigned>(bit);
    }
    return true;
  }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
};

// A match's distance back, less one.
bool DecodeDistance(BitReader& bits, unsigned& distance) {
  unsigned first = 0;
  if (!bits.Bits(8, first)) return false;
  const unsigned upper = kLzhufUpperOfByte[first];
  // The byte held the prefix and the first 8 - length lower bits.
  const int more = kLzhufPrefixes[upper].length - 2;
  // A 3-bit prefix leaves 5 lower bits in the byte, so 1 more is read. With first = 21 and rest =
  // 1, the mask keeps 43.
  unsigned rest = 0;
  if (!bits.Bits(more, rest)) return false;
  distance = upper << 6 | ((first << more | rest) & 0x3F);
  return true;
}

}  // namespace

bool DecodeLzhuf(std::span<const std::uint8_t> in, std::size_t limit, std::vector<std::uint8_t>& out) {
  BitReader bits(in);
  LzhufTree tree;
  std::array<std::uint8_t, kLzhufWindow> window;
  window.fill(kLzhufWindowFill);
  unsigned at = kLzhufFirstPosition;
  auto put = [&](std::uint8_t byte) {
    out.push_back(byte);
    window[at] = byte;
    at = (at + 1) % kLzhufWindow;
  };
  for (;;) {
    int symbol = 0;
    // Running out of input is the normal end, even inside a code.
    if (!tree.Decode([&](int& bit) { return bits.Bit(bit); }, symbol)) return true;
    if (symbol < 256) {
      put(static_cast<std::uint8_t>(symbol));
    } else {
      unsigned distance = 0;
      if (!DecodeDistance(bits, distance)) return true;
      // May wrap below zero; the modulo still lands right, because 4096 divides the range of
      // unsigned.
      const unsigned from = at - distance - 1;
      const int length = symbol - 256 + kLzhufShortestMatch;
      // Byte by byte, so a match longer than its distance can reread what it has just written.
      for (int k = 0; k < length; ++k) put(window[(from + static_cast<unsigned>(k)) % kLzhufWindow]);
    }
    if (out.size() > limit) return false;
  }
}
