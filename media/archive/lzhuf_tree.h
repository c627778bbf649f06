// The adaptive Huffman tree of LZHUF (Okumura's LZSS with Yoshizaki's
// adaptive Huffman coding), the coder of TeleDisk's "advanced compression".
// It codes 314 symbols: bytes 0-255 and match lengths 3-60 (256-313). Coder
// and decoder keep identical trees by counting each symbol after coding it;
// when the root's count reaches 0x8000 every count is halved.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class LzhufTree {
 public:
  static constexpr int kSymbols = 256 + 60 - 2;

  LzhufTree();

  // Decodes one symbol, taking the bits of its code from `nextBit` (a
  // callable `bool(int& bit)` that fails at the end of the input). False
  // when the input ends inside the code. Counts the symbol.
  template <class NextBit>
  bool Decode(NextBit&& nextBit, int& symbol) {
    int node = son_[kRoot];
    while (node < kNodes) {
      int bit = 0;
      if (!nextBit(bit)) return false;
      node = son_[node + bit];
    }
    symbol = node - kNodes;
    Update(symbol);
    return true;
  }

  // The code of `symbol`, first bit first. Counts the symbol.
  std::vector<bool> Encode(int symbol);

 private:
  static constexpr int kNodes = kSymbols * 2 - 1;
  static constexpr int kRoot = kNodes - 1;
  static constexpr std::uint32_t kMaxCount = 0x8000;

  void Update(int symbol);
  void Rebuild();

  std::array<std::uint32_t, kNodes + 1> freq_{};  // counts; freq_[kNodes] stops searches
  std::array<int, kNodes> son_{};                  // a node's children are son_[n] and son_[n] + 1; >= kNodes: a leaf
  std::array<int, kNodes + kSymbols> parent_{};    // of nodes, then of leaves (at kNodes + symbol)
};
