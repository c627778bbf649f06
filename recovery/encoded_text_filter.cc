#include "recovery/encoded_text_filter.h"

#include <algorithm>
#include <cstring>

#include "recovery/byte_run.h"
#include "recovery/word_filter.h"

namespace {

// What the filter holds back beyond the lookahead: the longest look at one
// place (a UTF-16 start with its byte-order mark, a Word file information block).
constexpr std::size_t kReserve = EncodedTextFilter::kLookahead + 32;

// The code page the settings' two byte lists are kept in: Windows' ANSI
// code page.
constexpr CodePage kSettingsPage = CodePage::kCp1252;

// Longer multi-byte codes are taken for the end of WordPerfect's text.
constexpr std::uint32_t kLongestWordPerfectCode = 8192;

bool IsAsciiAlnum(int b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// WordStar's own uses of a byte with bit 7 set that is not a word's last
// character: the soft space, the soft carriage return, the page-break line feed.
bool IsWordStarLayoutByte(int b) { return b == 0xA0 || b == 0x8D || b == 0x8A; }

// WordStar's print controls: pitch, bold, pause, double strike, custom
// controls, phantom space and rubout, overprint, underline, superscript,
// subscript, strikeout, italics. They are dropped without ending the word.
bool IsWordStarPrintControl(int c) {
  return (c >= 0x01 && c <= 0x08) || c == 0x0E || (c >= 0x10 && c <= 0x14) || (c >= 0x16 && c <= 0x19);
}

// The controls Word's text holds: anchors (0x01, 0x02, 0x05, 0x08), the
// cell mark, line and page breaks, field marks, hyphens.
bool IsWordMark(int c) {
  return c == 0x01 || c == 0x02 || c == 0x05 || c == 0x07 || c == 0x08 || c == 0x0B || c == 0x0C ||
         (c >= 0x13 && c <= 0x15) || c == 0x1E || c == 0x1F;
}

}  // namespace

EncodedTextFilter::EncodedTextFilter(const RecoverySettings& settings, std::optional<CodePage> page,
                                     OutputSink& output)
    : output_(output), words_(settings, output) {
  if (page) {
    pageClasses_.emplace_back(settings, *page);
  } else {
    for (CodePage p : kAllCodePages) pageClasses_.emplace_back(settings, p, kSettingsPage);
    plan_.emplace();
  }
  classes_ = &pageClasses_.front();
  buf_.reserve(4096);
  // When a byte needs the careful step, by what follows it: a zero (the
  // byte may be a UTF-16 unit of Latin-1), what follows a WordStar word
  // (controls, spaces, soft spaces and returns), a UTF-8 continuation byte.
  for (int n = 0; n < 256; ++n) {
    std::uint8_t is = kAlways | kWordStar | kWordMark;
    if (n == 0) is |= kNextZero;
    if (n < 0x20 || n == 0x20 || n == 0xA0 || n == 0x8D) is |= kNextEndsWord;
    if (n >= 0x80 && n <= 0xBF) is |= kNextContinues;
    nextIs_[static_cast<std::size_t>(n)] = is;
  }
  for (int b = 1; b < 256; ++b) {
    std::uint8_t careful = kNextZero;
    if (IsWordStarPrintControl(b) || IsWordStarLayoutByte(b)) careful |= kWordStar;
    if (IsWordMark(b)) careful |= kWordMark;
    if (b == 0xFF || b == 0xEC) careful |= kAlways;  // a byte-order mark, a Word file's start
    for (const CharClasses& classes : pageClasses_) {
      if (classes.ByteClass(static_cast<std::uint8_t>(b)) == kCharDrop) careful |= kAlways;
    }
    if (b >= 0x80) careful |= kNextEndsWord;                // a WordStar word's last letter
    if (b >= 0xC2 && b <= 0xF4) careful |= kNextContinues;  // a UTF-8 sequence
    careful_[static_cast<std::size_t>(b)] = careful;
  }
}

void EncodedTextFilter::WriteBanner() { output_.Write(kBanner, kBannerLength); }

void EncodedTextFilter::ProcessSector(const std::uint8_t* data, std::size_t size, std::uint16_t head,
                                      std::uint16_t cylinder, std::uint16_t sector) {
  marks_.push_back({Offset(buf_.size()), {head, cylinder, sector}, false});
  nextMark_ = marks_.front().offset;
  buf_.insert(buf_.end(), data, data + size);
  Decode(false);
}

void EncodedTextFilter::EndTrack() {
  marks_.push_back({Offset(buf_.size()), {}, true});
  nextMark_ = marks_.front().offset;
}

void EncodedTextFilter::Finish() {
  Decode(true);
  PassMarks(UINT64_MAX);
}

void EncodedTextFilter::PassMarks(std::uint64_t offset) {
  while (!marks_.empty() && marks_.front().offset <= offset) {
    if (marks_.front().trackEnd) {
      words_.EndTrack();
    } else {
      at_ = marks_.front().at;
    }
    marks_.pop_front();
  }
  nextMark_ = marks_.empty() ? UINT64_MAX : marks_.front().offset;
}

void EncodedTextFilter::Decode(bool toEnd) {
  const std::size_t reserve = toEnd ? 0 : kReserve;
  std::size_t limit = buf_.size() > reserve ? buf_.size() - reserve : 0;
  if (plan_) {
    // Only bytes whose page is settled are decoded (a step of several bytes
    // may have ended past them).
    plan_->Plan(buf_.data(), buf_.size(), base_, toEnd);
    nextPageChange_ = plan_->NextChange();
    const std::uint64_t settled = plan_->SettledTo();
    limit = settled > base_ ? std::min(limit, static_cast<std::size_t>(settled - base_)) : 0;
  }
  while (cur_ < limit) {
    if (Offset(cur_) >= NextEvent()) PassEvents();
    switch (mode_) {
      case Mode::kCodePage:
        CodePageRun(limit);
        break;
      case Mode::kUtf16:
        Utf16Step();
        break;
      case Mode::kWordStar:
        WordStarStep();
        break;
      case Mode::kWordPerfect:
        WordPerfectStep();
        break;
    }
  }
  buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(cur_));
  base_ += cur_;
  cur_ = 0;
}

void EncodedTextFilter::PassEvents() {
  const std::uint64_t o = Offset(cur_);
  if (o >= nextMark_) PassMarks(o);
  if (o >= nextPageChange_) {
    classes_ = &pageClasses_[static_cast<std::size_t>(plan_->PageAt(o))];
    nextPageChange_ = plan_->NextChange();
  }
  if (o >= wordPerfectFrom_) {
    mode_ = Mode::kWordPerfect;
    wordPerfectFrom_ = UINT64_MAX;
  }
}

void EncodedTextFilter::CodePageRun(std::size_t limit) {
  // The run ends before the next event; the test for the careful step looks
  // at the byte and the next one, which is there but at the very end.
  const std::uint64_t event = NextEvent();
  std::size_t stop = event - base_ < limit ? static_cast<std::size_t>(event - base_) : limit;
  if (stop == buf_.size()) --stop;
  PassPlainBytes(stop);
  if (cur_ < limit && Offset(cur_) < event) CodePageStep();
}

void EncodedTextFilter::PassPlainBytes(std::size_t stop) {
  // Bytes that can start nothing but a code page character go straight to
  // the word filter; the rest take the careful step. WordStar needs a soft
  // return ahead, Word's marks a Word file's text: where neither can be,
  // their bytes need no care.
  const std::uint64_t softReturn = NextSoftReturn(cur_);
  const std::uint64_t wordStarFrom =
      softReturn == UINT64_MAX ? UINT64_MAX : softReturn - std::min<std::uint64_t>(softReturn, kLookahead);
  const std::size_t wordStarAt = wordStarFrom <= base_         ? 0
                                 : wordStarFrom == UINT64_MAX ? SIZE_MAX
                                                              : static_cast<std::size_t>(wordStarFrom - base_);
  const std::uint8_t wordMask = wordTextEnd_ > Offset(cur_) ? 0xFF : static_cast<std::uint8_t>(~kWordMark);
  // An invalid character after an invalid character changes nothing, and a
  // run of one word character only lengthens the word: runs of a byte
  // (zeros, a format's fill) are passed over in one go. The loop keeps its
  // state in locals.
  const std::uint8_t* p = buf_.data();
  const CharClasses& classes = *classes_;
  bool afterInvalid = false;
  std::size_t i = cur_;
  std::size_t lastHigh = SIZE_MAX;  // the last high byte passed, if any
  while (i < stop) {
    const std::uint8_t b = p[i];
    const std::uint8_t cls = classes.ByteClass(b);
    const std::uint8_t mask =
        i >= wordStarAt ? wordMask : static_cast<std::uint8_t>(wordMask & ~(kWordStar | kNextEndsWord));
    const std::uint8_t careful = careful_[b] & mask;
    if ((careful & nextIs_[b]) == 0 && (cls == kCharInvalid || (cls & kCharWord) != 0) && p[i + 1] == b) {
      // The run's bytes but its last are followed by the same byte, so
      // none of them needs the careful step.
      const std::size_t run = RunLength(p + i, stop + 1 - i) - 1;
      if (cls != kCharInvalid) {
        words_.WordChars(classes.ByteChar(b), cls, static_cast<std::int64_t>(run));
      } else if (!afterInvalid) {
        words_.Char(classes.ByteChar(b), cls, at_);
      }
      afterInvalid = cls == kCharInvalid;
      i += run;
      if (b >= 0x80) lastHigh = i - 1;
      continue;
    }
    if ((careful & nextIs_[p[i + 1]]) != 0) break;
    lastHigh = b >= 0x80 ? i : lastHigh;
    if (!(afterInvalid && cls == kCharInvalid)) words_.Char(classes.ByteChar(b), cls, at_);
    afterInvalid = cls == kCharInvalid;
    ++i;
  }
  cur_ = i;
  if (lastHigh != SIZE_MAX) {
    lastHigh_ = Offset(lastHigh);
    sawHigh_ = true;
    lastHighUtf8_ = false;
  }
}

void EncodedTextFilter::CodePageStep() {
  const std::uint8_t b = buf_[cur_];
  std::size_t textStart = 0;
  if ((At(cur_ + 1) <= 0x1F || b == 0xFF) && Utf16StartsAt(cur_, textStart)) {
    cur_ = textStart;
    mode_ = Mode::kUtf16;
    return;
  }
  if (b < 0x80) {
    if (b < 0x20 && InWordText(cur_)) {
      WordMark(b);
    } else if (IsWordStarPrintControl(b) && WordStarAhead(cur_)) {
      mode_ = Mode::kWordStar;  // the control opens WordStar text: it is dropped there
      return;
    } else {
      words_.Char(b, classes_->ByteClass(b), at_);
    }
    ++cur_;
    return;
  }
  if (b == 0xEC && Offset(cur_) % 512 == 0) NoteWordFib(cur_);
  if (b == 0xFF) NoteWordPerfectHeader(cur_);
  if (WordStarStartsAt(cur_)) {
    mode_ = Mode::kWordStar;
    return;
  }
  char32_t c = 0;
  const std::size_t n = Utf8At(cur_, c);
  if (n > 0 && Utf8Trusted(cur_, n)) {
    const std::uint8_t cls = classes_->Of(c);
    if (cls != kCharDrop) words_.Char(c, cls, at_);
    NoteHighByte(true);
    cur_ += n;
    return;
  }
  NoteHighByte(n > 0);
  const std::uint8_t cls = classes_->ByteClass(b);
  if (cls != kCharDrop) words_.Char(classes_->ByteChar(b), cls, at_);
  ++cur_;
}

void EncodedTextFilter::Utf16Step() {
  const int lo = At(cur_);
  const int hi = At(cur_ + 1);
  if (hi < 0) {
    mode_ = Mode::kCodePage;
    return;
  }
  char32_t c = static_cast<char32_t>(lo | hi << 8);
  std::size_t length = 2;
  if (c >= 0xD800 && c <= 0xDFFF) {
    const int lo2 = At(cur_ + 2);
    const int hi2 = At(cur_ + 3);
    const auto low = static_cast<char32_t>(lo2 | hi2 << 8);
    if (c > 0xDBFF || hi2 < 0 || low < 0xDC00 || low > 0xDFFF) {
      mode_ = Mode::kCodePage;  // a lone surrogate ends the run
      return;
    }
    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    length = 4;
  }
  if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) {
    // Inside UTF-16 text these controls can only be Word's marks.
    if (!IsWordMark(static_cast<int>(c))) {
      mode_ = Mode::kCodePage;
      return;
    }
    WordMark(c);
  } else {
    const std::uint8_t cls = classes_->Of(c);
    if (cls != kCharDrop) {
      if (!classes_->IsText(c)) {
        mode_ = Mode::kCodePage;
        return;
      }
      words_.Char(c, cls, at_);
    }
  }
  cur_ += length;
}

void EncodedTextFilter::WordStarStep() {
  const std::uint8_t b = buf_[cur_];
  if (b == 0x00 || b == 0x1A) {
    mode_ = Mode::kCodePage;  // the end of the file
    return;
  }
  if (b >= 0x80) {
    if (!IsWordStarLayoutByte(b) && !WordStarContinues(cur_)) {
      mode_ = Mode::kCodePage;
      return;
    }
    NoteHighByte(false);
  }
  const auto c = static_cast<std::uint8_t>(b & 0x7F);
  ++cur_;
  if (c == 0x1E || c == 0x1F) {
    // A soft hyphen joins the word, across the soft return that follows it.
    if (At(cur_) == 0x8D && At(cur_ + 1) == 0x0A) cur_ += 2;
    return;
  }
  if (IsWordStarPrintControl(c)) return;
  if (c == 0x0F) {
    words_.Char(' ', classes_->ByteClass(' '), at_);  // the binding space
    return;
  }
  words_.Char(c, classes_->ByteClass(c), at_);
}

void EncodedTextFilter::WordPerfectStep() {
  const std::uint8_t b = buf_[cur_];
  if (wordPerfectSkip_ > 0) {
    // Inside a multi-byte code; its last byte repeats the code.
    if (--wordPerfectSkip_ == 0 && b != wordPerfectCode_) {
      mode_ = Mode::kCodePage;  // not WordPerfect's text after all
      return;
    }
    ++cur_;
    return;
  }
  if ((b >= 0x20 && b < 0x7F) || b == 0x09 || b == 0x0A || b == 0x0D) {
    words_.Char(b, classes_->ByteClass(b), at_);  // text, tab, hard and soft returns
    ++cur_;
    return;
  }
  if (b == 0x0B || b == 0x0C) {  // soft and hard page breaks
    words_.Break();
    ++cur_;
    return;
  }
  if (b >= 0x80 && b <= 0xBF) {
    if (b == 0xA0) {
      words_.Char(' ', classes_->ByteClass(' '), at_);  // hard space
    } else if (b >= 0xA9 && b <= 0xAB) {
      words_.Char('-', classes_->ByteClass('-'), at_);  // hard hyphens
    } else if (b < 0xAC || b > 0xAE) {                 // soft hyphens join the word
      words_.Break();
    }
    ++cur_;
    return;
  }
  // Multi-byte codes: 0xC0-0xC7 of fixed length, 0xD0-0xFE with their
  // length after the code and a subcode. Anything else is not this text.
  static constexpr std::uint8_t kFixedLength[8] = {4, 9, 11, 3, 3, 5, 6, 7};
  std::uint32_t length = 0;
  if (b >= 0xC0 && b <= 0xC7) {
    length = kFixedLength[b - 0xC0];
  } else if (b >= 0xD0 && b <= 0xFE && At(cur_ + 3) >= 0) {
    length = 4 + static_cast<std::uint32_t>(buf_[cur_ + 2] | buf_[cur_ + 3] << 8);
  }
  if (length == 0 || length > kLongestWordPerfectCode) {
    mode_ = Mode::kCodePage;
    return;
  }
  if (b == 0xC0 && At(cur_ + 3) == 0xC0) {
    // An extended character: character, set. Set 0 is ASCII.
    const int c = buf_[cur_ + 1];
    if (buf_[cur_ + 2] == 0 && c >= 0x20 && c < 0x7F) {
      words_.Char(static_cast<char32_t>(c), classes_->ByteClass(static_cast<std::uint8_t>(c)), at_);
    } else {
      words_.Char(0xFFFD, kCharInvalid, at_);  // a set this program cannot read
    }
    cur_ += 4;
    return;
  }
  words_.Break();
  wordPerfectCode_ = b;
  wordPerfectSkip_ = length - 1;
  ++cur_;
}

void EncodedTextFilter::WordMark(char32_t c) {
  switch (c) {
    case 0x07:  // end of a table cell
      words_.Char('\t', classes_->Of('\t'), at_);
      break;
    case 0x0B:  // line break
      words_.Char('\n', classes_->Of('\n'), at_);
      break;
    case 0x01:  // picture, footnote, annotation and drawing anchors
    case 0x02:
    case 0x05:
    case 0x08:
    case 0x0C:  // page or section break
    case 0x13:  // field begin, separator, end
    case 0x14:
    case 0x15:
      words_.Break();
      break;
    case 0x1E:  // non-breaking hyphen
      words_.Char('-', classes_->Of('-'), at_);
      break;
    case 0x1F:  // optional hyphen
      break;
    default:
      words_.Char(c, classes_->Of(c), at_);
      break;
  }
}

bool EncodedTextFilter::Utf16StartsAt(std::size_t i, std::size_t& textStart) const {
  // Four units of text, two of them letters, from Latin-1, general
  // punctuation and at most one other script block; the first from Latin-1
  // unless a byte-order mark stands before it. (A run of tabs, 09 09 09 09, would otherwise pass for
  // Devanagari.)
  std::size_t p = i;
  const bool mark = At(p) == 0xFF && At(p + 1) == 0xFE;
  if (mark) p += 2;
  if (p + 8 > buf_.size() || (!mark && buf_[p + 1] != 0)) return false;
  int letters = 0;
  int script = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const std::uint8_t lo = buf_[p + 2 * k];
    const std::uint8_t hi = buf_[p + 2 * k + 1];
    if (hi > 0x20) return false;
    const auto c = static_cast<char32_t>(lo | hi << 8);
    if (!classes_->IsText(c)) return false;
    if (hi != 0 && hi != 0x20) {
      if (script != 0 && script != hi) return false;
      script = hi;
    }
    if (classes_->IsLetter(c)) ++letters;
  }
  if (letters < 2) return false;
  textStart = p;
  return true;
}

std::size_t EncodedTextFilter::Utf8At(std::size_t i, char32_t& c) const {
  const int b = At(i);
  std::size_t n = 0;
  int lo = 0x80;
  int hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    c = static_cast<char32_t>(b & 0x1F);
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    c = static_cast<char32_t>(b & 0x0F);
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    c = static_cast<char32_t>(b & 0x07);
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < n; ++k) {
    const int x = At(i + k);
    if (x < lo || x > hi) return 0;
    lo = 0x80;
    hi = 0xBF;
    c = (c << 6) | static_cast<char32_t>(x & 0x3F);
  }
  // A sequence that decodes to a control or an unassigned character is not
  // taken for text.
  if (!classes_->IsText(c) && classes_->Of(c) != kCharDrop) return 0;
  return n;
}

bool EncodedTextFilter::Utf8Trusted(std::size_t i, std::size_t length) {
  // The nearest high bytes on either side within the lookahead: one that is
  // not UTF-8 speaks against this sequence unless a UTF-8 sequence on the
  // other side speaks for it.
  const std::uint64_t o = Offset(i);
  const bool prevNear = sawHigh_ && o - lastHigh_ <= kLookahead;
  const int prev = prevNear ? (lastHighUtf8_ ? 1 : -1) : 0;
  int next = 0;
  const std::size_t end = std::min(i + length + kLookahead, buf_.size());
  for (std::size_t j = i + length; j < end; ++j) {
    if (buf_[j] >= 0x80) {
      char32_t c = 0;
      next = Utf8At(j, c) > 0 ? 1 : -1;
      break;
    }
  }
  return (prev >= 0 || next > 0) && (next >= 0 || prev > 0);
}

std::uint64_t EncodedTextFilter::NextSoftReturn(std::size_t i) {
  if (softReturn_ != UINT64_MAX && softReturn_ >= Offset(i)) return softReturn_;
  std::size_t j = std::max<std::size_t>(i, searchedTo_ > base_ ? static_cast<std::size_t>(searchedTo_ - base_) : 0);
  softReturn_ = UINT64_MAX;
  while (j + 1 < buf_.size()) {
    const void* hit = std::memchr(buf_.data() + j, 0x8D, buf_.size() - 1 - j);
    if (hit == nullptr) {
      j = buf_.size() - 1;
      break;
    }
    j = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buf_.data());
    if (buf_[j + 1] == 0x0A) {
      softReturn_ = Offset(j);
      break;
    }
    ++j;
  }
  searchedTo_ = std::max(searchedTo_, Offset(j));
  return softReturn_;
}

bool EncodedTextFilter::WordStarStartsAt(std::size_t i) {
  // The byte itself must be one WordStar writes: a word's last character
  // before a space, a line end or a control, or a layout byte.
  const int b = buf_[i];
  const int next = At(i + 1);
  if (b == 0x8D) {
    if (next != 0x0A) return false;
    return true;
  }
  if (b != 0xA0) {
    const int c = b & 0x7F;
    if (c < 0x21 || c == 0x7F) return false;
    if (!(next == 0x20 || next == 0x0D || next == 0x0A || next == 0xA0 || next == 0x8D || (next > 0 && next < 0x20)))
      return false;
  }
  return WordStarAhead(i);
}

bool EncodedTextFilter::WordStarAhead(std::size_t i) {
  if (Offset(i) < noWordStarBefore_ || NextSoftReturn(i + 1) > Offset(i) + kLookahead) return false;
  // A soft return must follow with nothing WordStar would not write before it.
  const std::size_t end = std::min(i + kLookahead + 1, buf_.size());
  for (std::size_t j = i + 1; j < end; ++j) {
    const int x = buf_[j];
    if (x == 0x8D && At(j + 1) == 0x0A) return true;
    if (x == 0x00 || x == 0x1A || (x >= 0x80 && !IsWordStarLayoutByte(x) && !WordStarContinues(j))) {
      noWordStarBefore_ = Offset(j);
      return false;
    }
  }
  return false;
}

bool EncodedTextFilter::WordStarContinues(std::size_t i) const {
  // Bit 7 marks a word's last character: a word character or another high
  // byte right after it means this is not WordStar's text.
  const int next = At(i + 1);
  return !(IsAsciiAlnum(next) || (next >= 0x80 && !IsWordStarLayoutByte(next)));
}

void EncodedTextFilter::NoteWordPerfectHeader(std::size_t i) {
  // The 16-byte header of WordPerfect 5.0 and 5.1: 0xFF "WPC", the offset of
  // the document area, product 1 (WordPerfect), file type 10 (a document),
  // major version 0.
  if (i + 16 > buf_.size() || buf_[i + 1] != 'W' || buf_[i + 2] != 'P' || buf_[i + 3] != 'C') return;
  const std::uint32_t area = static_cast<std::uint32_t>(buf_[i + 4] | buf_[i + 5] << 8 | buf_[i + 6] << 16) |
                             static_cast<std::uint32_t>(buf_[i + 7]) << 24;
  if (buf_[i + 8] != 1 || buf_[i + 9] != 10 || buf_[i + 10] != 0 || area < 16 || area > 1024 * 1024) return;
  wordPerfectFrom_ = Offset(i) + area;
}

void EncodedTextFilter::NoteWordFib(std::size_t i) {
  // A Word file information block starts its stream, at a sector's start:
  // the identifier 0xA5EC, the version, and at 0x18 and 0x1C the offsets of
  // the first and past the last byte of the text in the stream.
  if (i + 0x20 > buf_.size() || buf_[i + 1] != 0xA5) return;
  auto u16 = [&](std::size_t k) { return static_cast<std::uint32_t>(buf_[i + k] | buf_[i + k + 1] << 8); };
  auto u32 = [&](std::size_t k) { return u16(k) | u16(k + 2) << 16; };
  const std::uint32_t version = u16(2);
  const std::uint32_t first = u32(0x18);
  const std::uint32_t last = u32(0x1C);
  if (version < 0x65 || version > 0x200 || first < 0x20 || last <= first || last - first > 4 * 1024 * 1024) return;
  wordTextStart_ = Offset(i) + first;
  wordTextEnd_ = Offset(i) + last;
}
