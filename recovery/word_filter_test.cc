/*
 * Runs input through WordFilter byte by byte, a sector at a time and in a mix of the two, and
 * expects the same text and counters, because both entry points continue one shared state. Filter
 * does one such run with a new filter and sink, and CheckScenarios repeats it for cases whose
 * results were worked out by hand. For random input the expected result comes from LiteralFilter,
 * a slow second implementation of the rules.
 */
#include "recovery/word_filter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "testing/memory_sink.h"
#include "testing/random_settings.h"

namespace {

// The scenarios fill this by position: {10, 2, 3, 1} means 10 bytes, 2 words, 3 spaces and 1
// ignored word.
struct Counters {
  std::int64_t bytes = 0, words = 0, spaces = 0, ignored = 0;
  bool operator==(const Counters&) const = default;
};

// Lets GoogleTest print readable counters when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Counters& c) {
  return os << "{bytes " << c.bytes << ", words " << c.words << ", spaces " << c.spaces << ", ignored "
            << c.ignored << "}";
}

Counters CountersOf(const WordFilter& f) {
  return {f.BytesRecovered(), f.WordsRecovered(), f.SpacesRecovered(), f.WordsIgnored()};
}

// One chunk of input: the bytes of (part of) a sector, optionally followed
// by the end of its track.
struct Chunk {
  std::uint16_t head = 0, cylinder = 0, sector = 0;
  std::string bytes;
  // EndTrack is called after the bytes, so it affects labels from the next chunk on.
  bool endsTrack = false;
};

// kMixed chooses anew for each chunk. That shows whether a word begun by ProcessSector can be
// finished by ProcessByte and the reverse, which needs the length, dirt, taint and word buffer to
// be left in the same form by both.
enum class Feed { kBytes, kSectors, kMixed };

struct Result {
  std::string output;  // without the banner
  Counters counters;
};

// WriteBanner is not called, so the output starts with the first recovered byte. The seed matters
// only to kMixed.
Result Filter(const RecoverySettings& settings, const std::vector<Chunk>& chunks, Feed feed, unsigned seed = 1) {
  MemorySink sink;
  WordFilter filter(settings, sink);
  std::mt19937 rng(seed);
  for (const Chunk& c : chunks) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    const bool bytewise = feed == Feed::kBytes || (feed == Feed::kMixed && rng() % 2 == 0);
    if (bytewise) {
      for (std::uint8_t b : c.bytes) filter.ProcessByte(b, c.head, c.cylinder, c.sector);
    } else {
      filter.ProcessSector(data, c.bytes.size(), c.head, c.cylinder, c.sector);
    }
    if (c.endsTrack) filter.EndTrack();
  }
  return {sink.bytes, CountersOf(filter)};
}

std::string Label(int head, int cylinder, int sector) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "\rHead: %d Cylinder: %d Sector: %d\r", head, cylinder, sector);
  return std::string(text, static_cast<std::size_t>(n));
}

// A zero byte is invalid under any settings: no range in LiteralIsValidChar holds it, and a zero
// in MoreValid is skipped.
std::string Zeros(std::size_t n) { return std::string(n, '\0'); }
std::string Letters(std::size_t n) { return std::string(n, 'q'); }

RecoverySettings Defaults() { return RecoverySettings{}; }
RecoverySettings WithLabels() {
  RecoverySettings s;
  s.WriteSec = 1;
  return s;
}
RecoverySettings WithPunctuation(int on) {
  RecoverySettings s;
  s.Punctuation = on;
  return s;
}
// `moreValid` replaces the default extra characters; it does not add to them.
RecoverySettings WithMaxDirtyness(int d, std::string moreValid = kDefaultMoreValid, int punctuation = 1) {
  RecoverySettings s;
  s.MaxDirtyness = d;
  s.MoreValid = std::move(moreValid);
  s.Punctuation = punctuation;
  return s;
}
RecoverySettings WithMaxWordSize(int n) {
  RecoverySettings s;
  s.MaxWordSize = n;
  return s;
}
RecoverySettings WithIgnore(std::string ignore) {
  RecoverySettings s;
  s.IgnoreChars = std::move(ignore);
  return s;
}

// The expected output and counters hold for all three feeds; `what` names the case in a failure.
struct Scenario {
  const char* what;
  RecoverySettings settings;
  std::vector<Chunk> chunks;
  std::string output;
  Counters counters;
};

// With a single chunk, kMixed merely repeats one of the other two feeds; it adds something only
// when a scenario has several chunks.
void CheckScenarios(const std::vector<Scenario>& scenarios) {
  for (const Scenario& s : scenarios) {
    for (Feed feed : {Feed::kBytes, Feed::kSectors, Feed::kMixed}) {
      SCOPED_TRACE(std::string(s.what) + (feed == Feed::kBytes ? " (byte by byte)"
                                          : feed == Feed::kSectors ? " (sector at a time)"
                                                                   : " (mixed)"));
      const Result r = Filter(s.settings, s.chunks, feed);
      EXPECT_EQ(r.output, s.output);
      EXPECT_EQ(r.counters, s.counters);
    }
  }
}

TEST(WordFilterTest, BannerIsOneWriteOfItsExactText) {
  MemorySink sink;
  WordFilter filter(Defaults(), sink);
  filter.WriteBanner();
  EXPECT_EQ(sink.bytes, std::string("-= Scrivlet =-\rThis version is BETA, so there may be some bugs\r"));
  EXPECT_EQ(sink.bytes.size(), 63u);
  EXPECT_EQ(sink.writes, 1);
  filter.EndTrack();  // a scan stopped before any byte: the banner alone
  EXPECT_EQ(sink.bytes.size(), 63u);
  // The banner is not counted as recovered bytes.
  EXPECT_EQ(CountersOf(filter), Counters{});
}

// Each whitespace byte adds the length of the word before it plus one to the byte count, whether
// or not the word is accepted. In the first case "Hi," gives 4, "you!" gives 5 and the line feed,
// which ends an empty word, gives 1: 10 bytes and one ignored word. The zero bytes after it
// contain no whitespace, so they change no counter.
TEST(WordFilterTest, WorkedExamples) {
  const std::string hiYou = "Hi, you!\r\n";
  // An invalid byte drops what came before it: "ab\x01cd " counts only "cd" and the space, 3
  // bytes. That literal is split because \x01cd would be read as one longer escape. With
  // punctuation off the full stops are invalid too, so each word shrinks to its last letter and
  // counts 2.
  CheckScenarios({
      {"punctuated words, CR LF, then zero bytes", Defaults(),
       {{0, 0, 0, hiYou + Zeros(512 - hiYou.size())}}, hiYou, {10, 2, 3, 1}},
      {"an invalid byte taints the word", Defaults(), {{0, 0, 0, "ab\x01" "cd "}}, " ", {3, 0, 1, 1}},
      {"word of exactly the maximum length", Defaults(), {{0, 0, 0, Letters(20) + " "}}, Letters(20) + " ",
       {21, 1, 1, 0}},
      {"one byte over the maximum", Defaults(), {{0, 0, 0, Letters(21) + " "}}, " ", {22, 0, 1, 1}},
      {"far over the maximum counts at full length", Defaults(), {{0, 0, 0, Letters(25) + " "}}, " ",
       {26, 0, 1, 1}},
      {"dirtiness at and over the limit", Defaults(), {{0, 0, 0, "a.b.c.d a.b.c.d.e "}}, "a.b.c.d  ",
       {18, 1, 2, 1}},
      {"full stops invalid with punctuation off", WithPunctuation(0), {{0, 0, 0, "a.b.c.d a.b.c.d.e "}}, "  ",
       {4, 0, 2, 2}},
      {"a word spans sectors and tracks", Defaults(),
       {{0, 79, 17, "so wor", true}, {1, 0, 0, "d "}}, "so word ", {8, 2, 2, 0}},
      {"label before the first whitespace of a track when its word is not accepted", WithLabels(),
       {{0, 3, 0, std::string("\0\0 Hello ", 9)}}, Label(0, 3, 0) + " Hello ", {7, 1, 2, 1}},
      {"no label when the track's first whitespace ends an accepted word", WithLabels(),
       {{0, 3, 0, "Hello "}}, "Hello ", {6, 1, 1, 0}},
  });
  // With one-digit numbers the label is 29 characters between two carriage returns.
  EXPECT_EQ(Label(0, 3, 0).size(), 31u);
}

// Taint lasts until the next whitespace byte, even across sectors: after 512 zero bytes "hi" is
// ignored, and "you" is the first word that can be accepted. An empty word is ignored as well, so
// five whitespace bytes in a row count five ignored words.
TEST(WordFilterTest, EdgeCases) {
  // An ignored space is both invalid and whitespace. In "ab cd\n" it first drops "ab", then ends a
  // word of length 0 and is written, so it counts 1 byte; "cd\n" adds 3, which makes 4. Words too
  // long to be stored still count in full: with MaxWordSize -1, "a ", "bcde " and "f " give 2 + 5
  // + 2 = 9.
  CheckScenarios({
      {"a sector of zero bytes writes and counts nothing", Defaults(), {{0, 0, 0, Zeros(512)}}, "", {}},
      {"the taint of a zero sector carries into the next", Defaults(),
       {{0, 0, 0, Zeros(512)}, {0, 0, 1, "hi you "}}, " you ", {7, 1, 2, 1}},
      {"a run of whitespace at the start", Defaults(), {{0, 0, 0, "  \t\n\r"}}, "  \t\n\r", {5, 0, 5, 5}},
      {"CR LF after a word", Defaults(), {{0, 0, 0, "end\r\n"}}, "end\r\n", {5, 1, 2, 1}},
      {"an unfinished word at the end is dropped", Defaults(), {{0, 0, 0, "one two"}}, "one ", {4, 1, 1, 0}},
      {"MaxDirtyness 0 rejects any punctuation", WithMaxDirtyness(0), {{0, 0, 0, "it's fine 42 a.b "}},
       " fine 42  ", {17, 2, 4, 2}},
      {"MaxDirtyness negative rejects every word", WithMaxDirtyness(-1), {{0, 0, 0, "plain "}}, " ",
       {6, 0, 1, 1}},
      {"extra valid bytes are stored and add no dirt", WithMaxDirtyness(0),
       {{0, 0, 0, "\x93quoted\x94 \x96 "}}, "\x93quoted\x94 \x96 ", {11, 2, 2, 0}},
      {"an extra valid punctuation byte still counts as dirt", WithMaxDirtyness(0, "."),
       {{0, 0, 0, "a.b "}}, " ", {4, 0, 1, 1}},
      {"with punctuation off an extra valid full stop is clean", WithMaxDirtyness(0, ".", 0),
       {{0, 0, 0, "a.b a!b "}}, "a.b  ", {6, 1, 2, 1}},
      {"an ignored space still ends the word and is written", WithIgnore(" "),
       {{0, 0, 0, "ab cd\n"}}, " cd\n", {4, 1, 2, 1}},
      {"the at sign counts as dirt", WithMaxDirtyness(0), {{0, 0, 0, "a@b ab "}}, " ab ", {7, 1, 2, 1}},
      {"MaxWordSize 0 ignores every word", WithMaxWordSize(0), {{0, 0, 0, "a bc "}}, "  ", {5, 0, 2, 2}},
      {"MaxWordSize 1", WithMaxWordSize(1), {{0, 0, 0, "a bc "}}, "a  ", {5, 1, 2, 1}},
      {"negative MaxWordSize ignores every word", WithMaxWordSize(-1),
       {{0, 0, 0, "a bc"}, {0, 0, 1, "de f "}}, "   ", {9, 0, 3, 3}},
      {"most negative MaxWordSize", WithMaxWordSize(INT_MIN), {{0, 0, 0, "a b\n"}}, " \n", {4, 0, 2, 2}},
      {"largest MaxWordSize keeps long words across sectors", WithMaxWordSize(INT_MAX),
       {{0, 0, 0, Letters(600)}, {0, 0, 1, Letters(600) + " x "}}, Letters(1200) + " x ", {1203, 2, 2, 0}},
  });
}

// A label is due at a track's first whitespace byte, unless that byte ends an accepted word. It
// names the sector of the whitespace byte, not the one where the track or the word began.
TEST(WordFilterTest, SectorLabels) {
  std::vector<Chunk> track;  // sectors 0-4 hold no whitespace, sector 5 does
  for (std::uint16_t s = 0; s < 5; ++s) track.push_back({1, 79, s, Zeros(8)});
  // The length is given because the text starts with a zero byte, which would otherwise end it at
  // once.
  track.push_back({1, 79, 5, std::string("\0 hi ", 5), true});
  std::vector<Chunk> wordAcrossSectors;  // the first whitespace ends an accepted word
  for (std::uint16_t s = 0; s < 5; ++s) wordAcrossSectors.push_back({0, 2, s, "ab"});
  // The five "ab" pieces join into one word of 10 bytes, counted as 11 with its space. The zero
  // byte taints the empty word after it, whose space adds 1: 12 in all, with no label because the
  // track already has an accepted word.
  wordAcrossSectors.push_back({0, 2, 5, std::string(" \0 ", 3), true});

  const std::vector<Chunk> threeTracks = {
      {0, 0, 0, std::string("\0 \0 ", 4), true},      // label, then no second label
      {0, 1, 0, Zeros(3), false}, {0, 1, 1, " ", true},  // label names sector 1
      {0, 2, 0, "ok \x01 ", true},                     // accepted word first: no label
  };
  const std::string threeTracksLabelled = Label(0, 0, 0) + "  " + Label(0, 1, 1) + " " + "ok  ";
  // With no EndTrack the three tracks count as one, so the label of the first is the only one.
  std::vector<Chunk> noEndTrack = threeTracks;
  for (Chunk& c : noEndTrack) c.endsTrack = false;

  RecoverySettings onAsSeven = WithLabels();
  onAsSeven.WriteSec = 7;
  CheckScenarios({
      {"the label names the sector holding the first whitespace", WithLabels(), track,
       Label(1, 79, 5) + " hi ", {4, 1, 2, 1}},
      {"no label after an accepted word spanning sectors", WithLabels(), wordAcrossSectors,
       "ababababab  ", {12, 1, 2, 1}},
      {"one label per track at most", WithLabels(), threeTracks, threeTracksLabelled, {7, 1, 5, 4}},
      {"labels off", Defaults(), threeTracks, "   ok  ", {7, 1, 5, 4}},
      {"any nonzero WriteSec turns labels on", onAsSeven, threeTracks, threeTracksLabelled, {7, 1, 5, 4}},
      {"without the end of a track no new label", WithLabels(), noEndTrack, Label(0, 0, 0) + "   ok  ",
       {7, 1, 5, 4}},
  });
}

// A word as long as a whole disk, and one longer still, with MaxWordSize
// large enough to accept them: written whole, although the buffer starts out
// no larger than a disk.
TEST(WordFilterTest, WordsAsLongAsADiskAndLonger) {
  // The first length is exactly 2880 sectors of 512 bytes, which the initial buffer of a disk plus
  // one byte can hold. The second goes past it, so StoreWordBytes has to call GrowBuffer and keep
  // what was already stored.
  for (std::size_t length : {std::size_t{1474560}, std::size_t{1474560 + 700}}) {
    SCOPED_TRACE(length);
    std::vector<Chunk> chunks;
    std::string word = Letters(length);
    for (std::size_t at = 0; at < length; at += 512) chunks.push_back({0, 0, 0, word.substr(at, 512)});
    chunks.push_back({0, 0, 0, "\r"});
    // kMixed also covers ProcessByte here, since it sends some of the chunks through it.
    for (Feed feed : {Feed::kSectors, Feed::kMixed}) {
      const Result r = Filter(WithMaxWordSize(INT_MAX), chunks, feed);
      // Asserted first, so that a wrong length stops the test before two strings of over a million
      // characters are compared and printed.
      ASSERT_EQ(r.output.size(), length + 1);
      EXPECT_EQ(r.output, word + "\r");
      EXPECT_EQ(r.counters, (Counters{static_cast<std::int64_t>(length) + 1, 1, 1, 0}));
    }
  }
}

// ---------------------------------------------------------------------------
// A deliberately literal transcription of the classifier and the filter
// rules, against which the optimized filter is compared on random input.

bool LiteralIsValidChar(const RecoverySettings& s, char ch) {
  // Bytes from 0x80 up become negative, 0x93 for example -109, so they fall outside every range
  // below and can be valid only through MoreValid. Casting both sides the same way keeps the
  // comparisons right whether plain char is signed or not.
  const int c = static_cast<signed char>(ch);
  // Tested first, so IgnoreChars wins over MoreValid, the ranges and even whitespace.
  for (std::size_t i = 0; i < s.IgnoreChars.size(); ++i) {
    if (s.IgnoreChars[i] != '\0' && static_cast<signed char>(s.IgnoreChars[i]) == c) return false;
  }
  for (std::size_t i = 0; i < s.MoreValid.size(); ++i) {
    if (s.MoreValid[i] != '\0' && static_cast<signed char>(s.MoreValid[i]) == c) return true;
  }
  // The range starts at 0x40, so the at sign is valid with Alphabet alone. It adds dirt only when
  // Punctuation is on.
  if (s.Alphabet && ((c >= 0x40 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A))) return true;
  if (s.Numeric && c >= 0x30 && c <= 0x39) return true;
  if (s.Punctuation && ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
                        (c >= 0x7B && c <= 0x7E))) {
    return true;
  }
  // Whitespace needs none of the three switches; only IgnoreChars can make it invalid.
  if (c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20) return true;
  return false;
}

// Takes one byte at a time and tests each rule directly, with no class table, bit masks or
// gathered writes. It shares only Label and the settings type with the code around it, so an error
// in the filter's shortcuts shows up as a difference.
class LiteralFilter {
 public:
  explicit LiteralFilter(const RecoverySettings& s) : s_(s) {
    // A negative MaxWordSize leaves the buffer empty, which is enough: no word length is small
    // enough to be stored.
    if (s.MaxWordSize >= 0 && s.MaxWordSize <= 100000) buffer_.resize(std::size_t(s.MaxWordSize) + 1);
  }

  void ProcessByte(std::uint8_t b, int head, int cylinder, int sector) {
    // Decided from the byte alone, so a whitespace byte in IgnoreChars still ends the word.
    const bool ws = b == 0x20 || b == 0x09 || b == 0x0A || b == 0x0D;
    const bool valid = LiteralIsValidChar(s_, static_cast<char>(b));
    if (valid && !ws) {
      // Dirt depends on the Punctuation switch and the byte's range, not on why the byte is valid:
      // a full stop listed in MoreValid still counts while Punctuation is on.
      if (s_.Punctuation && ((b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) ||
                             (b >= 0x7B && b <= 0x7E))) {
        ++dirtiness_;
      }
      // Storing stops after index MaxWordSize but counting goes on. With a maximum of 20, a word
      // of 25 letters stores 21 and still adds 26 to the byte count with its space.
      if (wordLength_ <= s_.MaxWordSize) {
        // Sizes too large to allocate up front grow on demand instead.
        if (std::size_t(writeIndex_) >= buffer_.size()) buffer_.resize(std::size_t(writeIndex_) + 1);
        buffer_[std::size_t(writeIndex_)] = static_cast<char>(b);
      }
      ++writeIndex_;
      ++wordLength_;
    }
    // Not an else branch of the whitespace test: an ignored space must pass through here first and
    // then through the block below.
    if (!valid) {
      writeIndex_ = wordLength_ = dirtiness_ = 0;
      tainted_ = true;
    }
    // The order matters. The word is judged and added to the byte count before its state is
    // cleared, and the label is considered only after the judgement, because an accepted word sets
    // trackWritten_ and so prevents it. The whitespace byte goes out last, after the word or the
    // label.
    if (ws) {
      if (wordLength_ > s_.MaxWordSize || dirtiness_ > s_.MaxDirtyness || wordLength_ == 0 || tainted_) {
        ++c_.ignored;
      } else {
        out_.append(buffer_.data(), std::size_t(wordLength_));
        ++c_.words;
        trackWritten_ = true;
      }
      c_.bytes += wordLength_;
      writeIndex_ = wordLength_ = dirtiness_ = 0;
      // The only place where taint is cleared, so it outlives the end of a sector or a track.
      tainted_ = false;
      if (!trackWritten_ && s_.WriteSec) {
        out_ += Label(head, cylinder, sector);
        trackWritten_ = true;
      }
      out_.push_back(static_cast<char>(b));
      ++c_.bytes;
      ++c_.spaces;
    }
  }
  // Leaves the word's length, dirt and taint alone, since a word may continue on the next track.
  void EndTrack() { trackWritten_ = false; }

  // A word still waiting for its whitespace byte is in neither the output nor the counters.
  Result Finish() const { return {out_, c_}; }

 private:
  RecoverySettings s_;
  std::vector<char> buffer_;
  std::int64_t writeIndex_ = 0, wordLength_ = 0, dirtiness_ = 0;
  bool tainted_ = false, trackWritten_ = false;
  std::string out_;
  Counters c_;
};

// Random input in random-sized sectors: prose-like text, raw random bytes,
// zero runs, whitespace runs, long words and extra-valid bytes.
std::vector<Chunk> RandomChunks(std::mt19937& rng) {
  // Picked around the limits the scenarios show for the default settings: "a.b.c.d.e" has 4 dirty
  // bytes where 3 pass, and the last word has exactly the 20 letters allowed.
  static const char* const kWords[] = {"the", "disk", "a", "Sector,", "word.", "it's", "(text)", "e-mail",
                                       "x@y.z", "42", "\x93quoted\x94", "a.b.c.d.e", "supercalifragilistic"};
  std::string stream;
  const int pieces = std::uniform_int_distribution<int>(1, 40)(rng);
  for (int p = 0; p < pieces; ++p) {
    // Prose has two of the six values, so it turns up twice as often as any other kind.
    switch (rng() % 6) {
      case 0:
      case 1:
        for (int w = int(rng() % 30); w > 0; --w) {
          stream += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
          static const char* const kGaps[] = {" ", " ", " ", "\r\n", "\t", "  ", "\n"};
          stream += kGaps[rng() % 7];
        }
        break;
      case 2:
        for (int n = int(rng() % 200); n > 0; --n) stream.push_back(static_cast<char>(rng() % 256));
        break;
      case 3:
        stream.append(rng() % 100, rng() % 2 ? '\0' : ' ');
        break;
      case 4:
        stream.append(rng() % 150, static_cast<char>('a' + rng() % 26));
        break;
      default:
        // Bytes 0x90 to 0x98, a range that includes the quotes and the dash of the edge cases.
        for (int n = int(rng() % 20); n > 0; --n) stream.push_back(static_cast<char>(0x90 + rng() % 9));
        break;
    }
  }
  std::vector<Chunk> chunks;
  std::uint16_t head = 0, cylinder = 0, sector = 0;
  for (std::size_t at = 0; at < stream.size();) {
    // Sizes from 0 to 599 give empty sectors and last blocks shorter than the 64 bytes
    // ProcessSector works in. A size of 0 does not advance `at`; the loop simply draws again.
    const std::size_t size = std::min<std::size_t>(stream.size() - at, rng() % 4 ? rng() % 600 : 512);
    const bool endsTrack = rng() % 4 == 0;
    chunks.push_back({head, cylinder, sector, stream.substr(at, size), endsTrack});
    at += size;
    if (endsTrack) {
      sector = 0;
      // All 80 cylinders of one head come before the other head. The numbers matter only for the
      // text of labels.
      if (++cylinder == 80) cylinder = 0, head ^= 1;
    } else {
      ++sector;
    }
  }
  return chunks;
}

TEST(WordFilterTest, MatchesLiteralRulesOnRandomInput) {
  // The seed fixes the settings, the chunks and the choices of kMixed, so the seed in a failure
  // message is enough to repeat the case.
  for (unsigned seed = 1; seed <= 400; ++seed) {
    std::mt19937 rng(seed);
    const RecoverySettings settings = RandomSettings(rng);
    const std::vector<Chunk> chunks = RandomChunks(rng);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", MaxWordSize " + std::to_string(settings.MaxWordSize) +
                 ", MaxDirtyness " + std::to_string(settings.MaxDirtyness));

    const CharClassTable table(settings);
    // The classifier is compared first, for all 256 byte values, so a disagreement there is
    // reported as a byte and not as a puzzling difference in the output.
    for (int b = 0; b < 256; ++b) {
      const bool expected = LiteralIsValidChar(settings, static_cast<char>(b));
      ASSERT_EQ(settings.IsValidChar(static_cast<char>(b)), expected) << "byte " << b;
      ASSERT_EQ(table.IsValid(static_cast<std::uint8_t>(b)), expected) << "byte " << b;
    }

    LiteralFilter literal(settings);
    for (const Chunk& c : chunks) {
      for (char ch : c.bytes) literal.ProcessByte(static_cast<std::uint8_t>(ch), c.head, c.cylinder, c.sector);
      if (c.endsTrack) literal.EndTrack();
    }
    const Result expected = literal.Finish();
    // One literal result serves all three feeds, which therefore must also agree with each other.
    for (Feed feed : {Feed::kBytes, Feed::kSectors, Feed::kMixed}) {
      const Result r = Filter(settings, chunks, feed, seed);
      ASSERT_EQ(r.output, expected.output) << "feed " << int(feed);
      ASSERT_EQ(r.counters, expected.counters) << "feed " << int(feed);
    }
  }
}

}  // namespace
