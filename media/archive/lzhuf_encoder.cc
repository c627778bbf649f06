/*
 * Compresses bytes by replacing repeats with matches and coding the result through the adaptive
 * tree. Chains of earlier positions with the same hash supply the candidates; the longest match
 * found is taken at once, and every position passed joins the chains for later searches.
 */
#include "media/archive/lzhuf_encoder.h"

#include <algorithm>

#include "media/archive/lzhuf_format.h"
#include "media/archive/lzhuf_tree.h"

namespace {

constexpr int kHashBits = 15;
constexpr int kLongestChain = 256;  // candidates tried per position

class BitWriter {
 public:
  void Put(bool bit) {
    byte_ = static_cast<std::uint8_t>(byte_ << 1 | (bit ? 1 : 0));
    if (++bits_ == 8) Flush();
  }
  void Put(unsigned value, int n) {
    for (int i = n - 1; i >= 0; --i) Put(((value >> i) & 1) != 0);
  }
  // Pads the last byte with zero bits.
  std::vector<std::uint8_t> Finish() {
    if (bits_ > 0) {
      byte_ = static_cast<std::uint8_t>(byte_ << (8 - bits_));
      Flush();
    }
    // Moves the bytes out, so the writer is finished after this.
    return std::move(out_);
  }

 private:
  void Flush() {
    out_.push_back(byte_);
    byte_ = 0;
    bits_ = 0;
  }
  std::vector<std::uint8_t> out_;
  std::uint8_t byte_ = 0;
  int bits_ = 0;
};

unsigned Hash(const std::uint8_t* p) {
  // Reads three bytes, which the caller must have checked are there.
  return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & ((1u << kHashBits) - 1);
}

}  // namespace

std::vector<std::uint8_t> EncodeLzhuf(std::span<const std::uint8_t> in) {
  // The decoder's window, unrolled: the preset spaces, then the input. A
  // match at distance d (1-4096) from position p copies from p - d on.
  std::vector<std::uint8_t> text;
  text.reserve(kLzhufWindow + in.size());
  text.assign(kLzhufWindow, kLzhufWindowFill);
  text.insert(text.end(), in.begin(), in.end());
  // newest holds the latest position for each hash and older links each position to the one before
  // it; -1 ends a chain.
  std::vector<int> newest(1u << kHashBits, -1);
  std::vector<int> older(text.size(), -1);
  auto insert = [&](std::size_t p) {
    if (p + kLzhufShortestMatch > text.size()) return;
    const unsigned h = Hash(&text[p]);
    older[p] = newest[h];
    newest[h] = static_cast<int>(p);
  };
  // The preset spaces are indexed too, so input that starts with spaces can match at once.
  for (std::size_t p = 0; p < kLzhufWindow; ++p) insert(p);

  BitWriter out;
  LzhufTree tree;
  // Encode also updates the tree, so it must run exactly once per symbol, in output order.
  auto putSymbol = [&](int symbol) {
    for (bool bit : tree.Encode(symbol)) out.Put(bit);
  };
  std::size_t p = kLzhufWindow;
  while (p < text.size()) {
    int bestLength = 0;
    std::size_t bestFrom = 0;
    if (p + kLzhufShortestMatch <= text.size()) {
      const int limit = static_cast<int>(std::min<std::size_t>(kLzhufLongestMatch, text.size() - p));
      int tries = 0;
      for (int q = newest[Hash(&text[p])]; q >= 0 && tries < kLongestChain; q = older[q], ++tries) {
        // Chains run from near to far, so all later candidates are out of reach as well.
        if (p - static_cast<std::size_t>(q) > kLzhufWindow) break;
        int length = 0;
        while (length < limit && text[q + length] == text[p + length]) ++length;
        // Strictly longer, so the nearest of equal matches wins.
        if (length > bestLength) {
          bestLength = length;
          bestFrom = static_cast<std::size_t>(q);
          if (length == limit) break;
        }
      }
    }
    int advance = 1;
    if (bestLength >= kLzhufShortestMatch) {
      putSymbol(LzhufMatchSymbol(bestLength));
      const unsigned distance = static_cast<unsigned>(p - bestFrom - 1);
      const LzhufPrefix prefix = kLzhufPrefixes[distance >> 6];
      // The prefix is left-aligned and must be shifted down. Distance 100 has upper bits 1 and
      // lower bits 36: it goes out as 0010, then 100100.
      out.Put(prefix.bits >> (8 - prefix.length), prefix.length);
      out.Put(distance & 0x3F, 6);
      advance = bestLength;
    } else {
      putSymbol(text[p]);
    }
    for (int i = 0; i < advance; ++i) insert(p++);
  }
  return out.Finish();
}
