#include "media/archive/lzhuf_tree.h"

#include <algorithm>

LzhufTree::LzhufTree() {
  for (int i = 0; i < kSymbols; ++i) {
    freq_[i] = 1;
    son_[i] = i + kNodes;
    parent_[i + kNodes] = i;
  }
  for (int i = 0, j = kSymbols; j <= kRoot; i += 2, ++j) {
    freq_[j] = freq_[i] + freq_[i + 1];
    son_[j] = i;
    parent_[i] = parent_[i + 1] = j;
  }
  freq_[kNodes] = 0xFFFF;
  parent_[kRoot] = 0;
}

std::vector<bool> LzhufTree::Encode(int symbol) {
  // A node's bit is whether it is the second of its parent's two children.
  std::vector<bool> code;
  for (int node = parent_[symbol + kNodes]; node != kRoot; node = parent_[node]) code.push_back((node & 1) != 0);
  std::reverse(code.begin(), code.end());
  Update(symbol);
  return code;
}

void LzhufTree::Update(int symbol) {
  if (freq_[kRoot] == kMaxCount) Rebuild();
  int c = parent_[symbol + kNodes];
  do {
    const std::uint32_t count = ++freq_[c];
    int l = c + 1;
    if (count > freq_[l]) {
      // Swap the node with the last one of a lower count, keeping counts ascending.
      while (count > freq_[++l]) {
      }
      --l;
      freq_[c] = freq_[l];
      freq_[l] = count;
      const int i = son_[c];
      parent_[i] = l;
      if (i < kNodes) parent_[i + 1] = l;
      const int j = son_[l];
      son_[l] = i;
      parent_[j] = c;
      if (j < kNodes) parent_[j + 1] = c;
      son_[c] = j;
      c = l;
    }
  } while ((c = parent_[c]) != 0);
}

void LzhufTree::Rebuild() {
  // Gather the leaves at the front, halving their counts.
  int leaves = 0;
  for (int i = 0; i < kNodes; ++i) {
    if (son_[i] >= kNodes) {
      freq_[leaves] = (freq_[i] + 1) / 2;
      son_[leaves] = son_[i];
      ++leaves;
    }
  }
  // Join them pairwise into nodes, each inserted where the counts stay ascending.
  std::uint32_t* freq = freq_.data();
  int* son = son_.data();
  for (int i = 0, j = kSymbols; j < kNodes; i += 2, ++j) {
    const std::uint32_t f = freq[i] + freq[i + 1];
    freq[j] = f;
    int k = j - 1;
    while (f < freq[k]) --k;
    ++k;
    std::copy_backward(freq + k, freq + j, freq + j + 1);
    freq[k] = f;
    std::copy_backward(son + k, son + j, son + j + 1);
    son[k] = i;
  }
  for (int i = 0; i < kNodes; ++i) {
    const int k = son_[i];
    parent_[k] = i;
    if (k < kNodes) parent_[k + 1] = i;
  }
}
