/*
 * Runs DecodeRle8 over a table of small hand-written streams and compares the picture and both
 * result flags with what each row expects. Every picture starts as all nines, so a 9 in the
 * expected text is a pixel the stream left alone. A separate test checks that a buffer too small
 * or a size below 1 leaves the pixels unchanged.
 */
#include "platform/rle8_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pictures are 4 x 3, written as digits top row first with rows split by '/'.
constexpr int kWidth = 4;
constexpr int kHeight = 3;

// Drops the '/' marks, so the rows follow one another as DecodeRle8 expects them.
std::vector<std::uint8_t> Picture(const std::string& rows) {
  std::vector<std::uint8_t> pixels;
  for (char c : rows)
    if (c != '/') pixels.push_back(static_cast<std::uint8_t>(c - '0'));
  return pixels;
}

// The inverse of Picture for values 0 to 9, so that a failure shows two readable pictures.
std::string Rows(const std::vector<std::uint8_t>& pixels) {
  std::string text;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (i > 0 && i % kWidth == 0) text += '/';
    text += static_cast<char>('0' + pixels[i]);
  }
  return text;
}

struct Case {
  const char* name;
  std::vector<std::uint8_t> data;
  const char* expected;  // the picture after decoding onto all nines
  bool reachedEnd;
  bool clipped;
  // Found by GoogleTest when it prints a parameter, which then appears by name and not as raw
  // bytes.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// In MoveSkipsRightAndUp, {1, 4} paints a 4 at x 0 of the bottom row and leaves x at 1; the move
// of 1, 1 leads to x 2 one row up, where {1, 6} paints the 6 of "9969".
const Case kCases[] = {
    {"RunFillsFromBottomLeft", {3, 5, 0, 1}, "9999/9999/5559", true, false},
    {"TwoRunsOnOneRow", {2, 1, 2, 2, 0, 1}, "9999/9999/1122", true, false},
    {"LiteralWithPadByte", {0, 3, 1, 2, 3, 0, 1, 7, 0, 1}, "9999/9999/1237", true, false},
    {"LiteralOfEvenLengthHasNoPad", {0, 4, 1, 2, 3, 4, 0, 1}, "9999/9999/1234", true, false},
    {"EndOfLineGoesToNextRowUp", {1, 1, 0, 0, 2, 2, 0, 0, 1, 3, 0, 1}, "3999/2299/1999", true, false},
    {"EndOfPictureStopsReading", {1, 1, 0, 1, 4, 5}, "9999/9999/1999", true, false},
    {"MoveSkipsRightAndUp", {1, 4, 0, 2, 1, 1, 1, 6, 0, 1}, "9999/9969/4999", true, false},
    {"MoveWithinTheRow", {0, 2, 3, 0, 1, 6, 0, 1}, "9999/9999/9996", true, false},
    {"RunPastRowEndIsCut", {6, 3, 0, 0, 1, 8, 0, 1}, "9999/8999/3333", true, true},
    {"LiteralPastRowEndIsCutAndStaysInStep", {0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 1, 8, 0, 1}, "9999/8999/1234", true, true},
    {"MovePastTopWritesNothing", {0, 2, 0, 5, 1, 1, 0, 1}, "9999/9999/9999", true, true},
    {"MovePastRightEdgeWritesNothing", {0, 2, 200, 0, 1, 1, 0, 1}, "9999/9999/9999", true, true},
    {"RowsPastTopAreCut", {0, 0, 0, 0, 0, 0, 1, 1, 0, 1}, "9999/9999/9999", true, true},
    {"TopRowReachable", {0, 0, 0, 0, 4, 7, 0, 1}, "7777/9999/9999", true, false},
    {"EmptyStream", {}, "9999/9999/9999", false, false},
    {"StreamEndsInsideRunCode", {2}, "9999/9999/9999", false, false},
    {"StreamEndsInsideLiteral", {0, 3, 1}, "9999/9999/1999", false, false},
    {"StreamEndsInsideMove", {1, 1, 0, 2, 1}, "9999/9999/1999", false, false},
    {"MissingEndCode", {2, 6}, "9999/9999/6699", false, false},
};

class Rle8DecoderTest : public testing::TestWithParam<Case> {};

TEST_P(Rle8DecoderTest, Decodes) {
  const Case& c = GetParam();
  std::vector<std::uint8_t> pixels(kWidth * kHeight, 9);
  const Rle8Result result = DecodeRle8(c.data, kWidth, kHeight, pixels);
  EXPECT_EQ(Rows(pixels), c.expected);
  EXPECT_EQ(result.reachedEnd, c.reachedEnd);
  EXPECT_EQ(result.clipped, c.clipped);
}

INSTANTIATE_TEST_SUITE_P(Codes, Rle8DecoderTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(Rle8DecoderBufferTest, RefusesPicturesItCannotHold) {
  const std::vector<std::uint8_t> data = {12, 1, 0, 1};
  // One byte short: 11 / 4 gives 2 whole rows, fewer than the 3 needed, so nothing may be painted.
  std::vector<std::uint8_t> small(kWidth * kHeight - 1, 9);
  DecodeRle8(data, kWidth, kHeight, small);
  EXPECT_EQ(small, std::vector<std::uint8_t>(kWidth * kHeight - 1, 9));
  std::vector<std::uint8_t> pixels = Picture("9999/9999/9999");
  DecodeRle8(data, 0, kHeight, pixels);
  DecodeRle8(data, kWidth, -1, pixels);
  EXPECT_EQ(Rows(pixels), "9999/9999/9999");
}

}  // namespace
