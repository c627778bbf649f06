#include "recovery/code_page_plan.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string_view>

#include "platform/unicode_text.h"
#include "recovery/byte_run.h"

namespace {

// What the plan does with a byte.
enum ByteRole : std::uint8_t { kNotText, kAsciiText, kHighText };

constexpr std::array<ByteRole, 256> kRoles = [] {
  std::array<ByteRole, 256> roles{};
  for (int b = 0; b < 256; ++b) {
    const auto x = static_cast<std::uint8_t>(b);
    roles[x] = !CodePagePlan::IsStretchByte(x) ? kNotText : x < 0x80 ? kAsciiText : kHighText;
  }
  return roles;
}();

}  // namespace

void CodePagePlan::Plan(const std::uint8_t* bytes, std::size_t size, std::uint64_t base, bool toEnd) {
  const View v{bytes, base, base + size, nextBlock_, before_, before2_};
  for (std::uint64_t block = nextBlock_; block < v.end; block += kPiece) {
    // A high byte's score looks at the bytes after it: they must be there.
    if (!toEnd && block + kPiece + kContext > v.end) break;
    if (block > pieceStart_) EndPiece(block, false);
    const std::uint64_t stop = std::min(block + kPiece, v.end);
    const std::uint64_t from = std::max(scannedTo_, block);
    scannedTo_ = HighBytes(v, block, stop) > kMostHigh ? PassBlock(v, from, stop) : ScoreBlock(v, from, stop);
    nextBlock_ = block + kPiece;
  }
  if (toEnd) {
    if (v.end > pieceStart_) EndPiece(v.end, false);
    Settle(v.end);
    return;
  }
  if (nextBlock_ > 0) before_ = v.At(nextBlock_ - 1);
  if (nextBlock_ > 1) before2_ = v.At(nextBlock_ - 2);
}

std::size_t CodePagePlan::HighBytes(const View& v, std::uint64_t from, std::uint64_t to) {
  // Eight bytes at a time: a byte counts when its top bit is set and it
  // differs from the byte before it.
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr std::uint64_t kTop = 0x8080808080808080ull;
  const std::uint8_t* p = v.bytes + (from - v.base);
  const std::uint8_t* const stop = v.bytes + (to - v.base);
  int before = from > 0 ? v.At(from - 1) : -1;
  std::size_t count = 0;
  for (; p + 8 <= stop; p += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, p, 8);
    const std::uint64_t first = before < 0 ? ~eight & 0xFF : static_cast<std::uint64_t>(before);
    const std::uint64_t differs = eight ^ (eight << 8 | first);
    const std::uint64_t counted = eight & (((differs & kLow7) + kLow7) | differs) & kTop;
    // Each counted top bit moved to its byte's bottom, and the eight summed in the top byte.
    count += static_cast<std::size_t>(((counted >> 7) * 0x0101010101010101ull) >> 56);
    before = p[7];
  }
  for (; p < stop; ++p) {
    count += *p >= 0x80 && *p != before;
    before = *p;
  }
  return count;
}

std::uint64_t CodePagePlan::ScoreBlock(const View& v, std::uint64_t o, std::uint64_t stop) {
  std::uint64_t gap = gap_;  // the loop keeps its state in locals
  while (o < stop) {
    const std::uint8_t* p = v.bytes + (o - v.base);
    const ByteRole role = kRoles[*p];
    if (role == kNotText) {
      const std::size_t run = o + 1 < stop && p[1] == *p ? RunLength(p, static_cast<std::size_t>(stop - o)) : 1;
      gap += run;
      o += run;
      continue;
    }
    if (gap >= kGap) StartStretch(o);
    gap = 0;
    o += role == kHighText ? ScoreHighByte(v, o, stop) : 1;
  }
  gap_ = gap;
  return o;
}

std::size_t CodePagePlan::ScoreHighByte(const View& v, std::uint64_t o, std::uint64_t stop) {
  const std::uint8_t* p = v.bytes + (o - v.base);
  const std::uint8_t b = *p;
  const auto ahead = static_cast<std::size_t>(std::min<std::uint64_t>(v.end - o, kContext + 1));
  const int after = ahead > 1 ? p[1] : -1;
  const int after2 = ahead > 2 ? p[2] : -1;
  if (after == b && after2 == b) return RunLength(p, static_cast<std::size_t>(stop - o));  // a fill
  std::size_t length = 0;
  char32_t c = 0;
  if (b >= 0xC2 && b <= 0xF4 && (after & 0xC0) == 0x80 &&
      NextUtf8CodePoint(std::string_view(reinterpret_cast<const char*>(p), ahead), length, c)) {
    return length;  // UTF-8, whatever the page
  }
  const int before = o > 0 ? v.At(o - 1) : -1;
  if (before == b && (after == b || (o > 1 && v.At(o - 2) == b))) return 1;  // the end of a fill
  scorer_.Add(before, b, after, pieceScores_);
  return 1;
}

std::uint64_t CodePagePlan::PassBlock(const View& v, std::uint64_t o, std::uint64_t stop) {
  // Nothing here is scored, but a stretch may begin.
  std::uint64_t gap = gap_;
  for (; o < stop; ++o) {
    if (kRoles[v.bytes[o - v.base]] == kNotText) {
      ++gap;
    } else {
      if (gap >= kGap) StartStretch(o);
      gap = 0;
    }
  }
  gap_ = gap;
  return o;
}

void CodePagePlan::EndPiece(std::uint64_t next, bool nextStartsStretch) {
  // One step of the best path: each page either goes on from the piece
  // before in the same page or changes from the best page there, at a cost.
  const std::int32_t cost = pieceStartsStretch_ || pieceStart_ % kSector == 0 ? kBoundaryChangeCost : kChangeCost;
  std::size_t best = 0;
  for (std::size_t p = 1; p < kCodePageCount; ++p) best = totals_[p] > totals_[best] ? p : best;
  const std::int32_t changed = totals_[best] - cost;
  const bool scoreless = std::all_of(pieceScores_.begin(), pieceScores_.end(), [](std::int32_t x) { return x == 0; });
  if (scoreless && std::all_of(totals_.begin(), totals_.end(), [&](std::int32_t t) { return t > changed; })) {
    // No page changes here on any best path: the piece need not be kept.
    StartPiece(next, nextStartsStretch);
    return;
  }
  Piece piece{pieceStart_, {}};
  std::int32_t top = INT32_MIN;
  for (std::size_t p = 0; p < kCodePageCount; ++p) {
    const bool stay = totals_[p] > changed;  // on a tie the change comes here, late
    piece.from[p] = static_cast<std::uint8_t>(stay ? p : best);
    totals_[p] = (stay ? totals_[p] : changed) + pieceScores_[p];
    top = std::max(top, totals_[p]);
  }
  for (std::int32_t& total : totals_) total -= top;
  pieces_.push_back(piece);
  StartPiece(next, nextStartsStretch);
}

void CodePagePlan::StartPiece(std::uint64_t start, bool startsStretch) {
  pieceStart_ = start;
  pieceStartsStretch_ = startsStretch;
  pieceScores_ = {};
  if (start % kSettleEvery == 0 && start >= kSettleEvery + kLag) Settle(start - kLag);
}

void CodePagePlan::Settle(std::uint64_t to) {
  if (pieces_.empty() || pieces_.front().start >= to) {
    settledTo_ = std::max(settledTo_, to);
    return;
  }
  // Trace the best path back from the last piece ended to the pieces to settle.
  std::size_t page = static_cast<std::size_t>(std::max_element(totals_.begin(), totals_.end()) - totals_.begin());
  if (settled_ && totals_[static_cast<std::size_t>(*settled_)] == totals_[page]) page = static_cast<std::size_t>(*settled_);
  std::size_t count = 0;
  while (count < pieces_.size() && pieces_[count].start < to) ++count;
  path_.resize(count);
  for (std::size_t j = pieces_.size(); j-- > 0;) {
    if (j < count) path_[j] = static_cast<std::uint8_t>(page);
    page = pieces_[j].from[page];
  }
  for (std::size_t j = 0; j < count; ++j) {
    const auto p = static_cast<CodePage>(path_[j]);
    if (settled_ != p) changes_.push_back({pieces_[j].start, p});
    settled_ = p;
  }
  pieces_.erase(pieces_.begin(), pieces_.begin() + static_cast<std::ptrdiff_t>(count));
  settledTo_ = std::max(settledTo_, to);
}

CodePage CodePagePlan::PageAt(std::uint64_t offset) {
  while (!changes_.empty() && changes_.front().offset <= offset) {
    page_ = changes_.front().page;
    changes_.pop_front();
  }
  return page_;
}
