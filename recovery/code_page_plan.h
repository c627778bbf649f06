// CodePagePlan: decides, ahead of the text filter, the code page each piece
// of a byte stream is read in, for a disk whose code page is not given.
//
// The stream is cut into pieces: blocks of kPiece bytes, cut again where a
// stretch of text begins (text after kGap or more bytes that are text in no
// page, as lie between files; a lone control inside text begins nothing).
// A piece scores in each page the sum of its high bytes' scores
// (CodePageScorer), leaving out the bytes of a run of three or more of one
// byte (a format's fill) and of a well-formed UTF-8 sequence (which the
// filter reads as UTF-8 whatever the page). A block with more than kMostHigh
// high bytes (a run counting once) is not prose in any of these pages
// (compressed data, say): it scores nothing.
//
// The pieces' pages follow the path of the highest total: the pieces'
// scores less kChangeCost for each change of page, or kBoundaryChangeCost
// where a file can begin: where a stretch begins or a sector would (at every
// kSector-th byte). The pages of the pieces in each kSettleEvery bytes are
// settled once kLag bytes beyond them are seen, by tracing the best path to
// there back, so that a file's first words take its page even when its
// clearest words come later. Of equally good paths the one that changes
// page latest wins, then the one that ends in the page in use, then in the
// first of kAllCodePages. The decisions depend on the stream's bytes only,
// never on how it is cut for Plan.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/code_pages.h"
#include "recovery/code_page_scorer.h"

class CodePagePlan {
 public:
  static constexpr std::size_t kPiece = 32;       // the blocks, and the longest piece
  static constexpr std::size_t kGap = 4;          // bytes of no text before a stretch
  static constexpr std::size_t kMostHigh = 10;    // high bytes in a block of prose, at most
  static constexpr std::size_t kSector = 512;     // where files can begin
  static constexpr std::int32_t kChangeCost = 8;  // a change of page inside a stretch
  static constexpr std::int32_t kBoundaryChangeCost = 3;  // one where a file can begin
  static constexpr std::size_t kSettleEvery = 256;        // how often pages are settled
  static constexpr std::size_t kLag = 512;                // how far beyond them the plan looks
  static constexpr std::size_t kContext = 3;  // how many bytes after a high byte its score looks at

  // Takes the next bytes of the stream: `size` bytes at stream offset
  // `base`, which may repeat bytes given before but must leave no gap: they
  // begin at or before every byte not yet looked at (the filter passes all
  // it holds beyond its cursor, and its cursor never passes SettledTo()).
  // With `toEnd` the stream ends with them: every page is settled.
  void Plan(const std::uint8_t* bytes, std::size_t size, std::uint64_t base, bool toEnd);
  // Every byte below this offset has its page settled.
  std::uint64_t SettledTo() const { return settledTo_; }

  // The page of the byte at `offset`, below SettledTo(). Offsets may only
  // grow from one call to the next.
  CodePage PageAt(std::uint64_t offset);
  // The offset from which the page may differ from the last PageAt's:
  // UINT64_MAX when no change is settled yet.
  std::uint64_t NextChange() const { return changes_.empty() ? UINT64_MAX : changes_.front().offset; }

  // Whether byte `b` can belong to a stretch of text: anything but the
  // controls other than tab, line feed, form feed and carriage return.
  static constexpr bool IsStretchByte(std::uint8_t b) {
    return b >= 0x20 ? b != 0x7F : (b >= 0x09 && b <= 0x0D && b != 0x0B);
  }

 private:
  using Scores = CodePageScorer::Scores;
  struct Piece {
    std::uint64_t start;
    // For each page: the page of the piece before, on the best path that
    // reads this piece in that page.
    std::array<std::uint8_t, kCodePageCount> from;
  };
  struct Change {
    std::uint64_t offset;
    CodePage page;
  };

  // The bytes given to Plan, by stream offset.
  struct View {
    const std::uint8_t* bytes;
    std::uint64_t base;
    std::uint64_t end;
    std::uint64_t first;  // where Plan began
    int before;           // the bytes before `first`
    int before2;
    // The byte at offset `x`, first - 2 or later (-1 for one before the stream).
    int At(std::uint64_t x) const { return x >= base ? bytes[x - base] : x + 1 == first ? before : before2; }
  };

  // How many bytes from `from` to `to` are high, but for those that repeat
  // the byte before them.
  static std::size_t HighBytes(const View& v, std::uint64_t from, std::uint64_t to);
  // Scores the bytes of a block from `o` to `stop`; returns where it
  // stopped: at `stop`, or past it where a UTF-8 sequence ends.
  std::uint64_t ScoreBlock(const View& v, std::uint64_t o, std::uint64_t stop);
  // Scores the high byte at `o`; returns how many bytes that took (a UTF-8
  // sequence and a fill are passed over whole, a fill up to `stop`).
  std::size_t ScoreHighByte(const View& v, std::uint64_t o, std::uint64_t stop);
  // Passes over the bytes of a block that is not prose, from `o` to `stop`.
  std::uint64_t PassBlock(const View& v, std::uint64_t o, std::uint64_t stop);
  // A stretch of text begins at `o`.
  void StartStretch(std::uint64_t o) {
    if (o > pieceStart_) {
      EndPiece(o, true);
    } else {
      pieceStartsStretch_ = true;
    }
  }
  // Ends the piece being scored where the next begins, at `next`.
  void EndPiece(std::uint64_t next, bool nextStartsStretch);
  void StartPiece(std::uint64_t start, bool startsStretch);
  // Settles the page of every piece that starts below `to`.
  void Settle(std::uint64_t to);

  CodePageScorer scorer_;
  std::uint64_t nextBlock_ = 0;  // the first block (of kPiece bytes) not yet looked at
  std::uint64_t scannedTo_ = 0;  // where the scoring stopped: the block's end, or past it in a UTF-8 sequence
  int before_ = -1;              // the byte before nextBlock_, -1 at the stream's start
  int before2_ = -1;             // and the one before it
  std::uint64_t gap_ = 0;        // how many bytes before scannedTo_ cannot belong to text

  std::uint64_t pieceStart_ = 0;  // the piece being scored
  bool pieceStartsStretch_ = false;
  Scores pieceScores_{};
  Scores totals_{};            // the best path's total to the last piece ended, in each page, less the best
  std::vector<Piece> pieces_;  // ended, not settled, in stream order
  std::vector<std::uint8_t> path_;  // the pages Settle traces back

  std::uint64_t settledTo_ = 0;
  std::optional<CodePage> settled_;      // the page of the last piece settled
  CodePage page_ = kAllCodePages[0];     // the page of the last PageAt
  std::deque<Change> changes_;           // settled, ahead of the last PageAt
};
