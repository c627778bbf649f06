/*
 * Feeds hand-written byte strings to the UTF-8 check and to the UTF-16LE and Windows-1252
 * conversions. The failing conversions are given an output string that already holds text, which
 * shows that a refusal leaves it alone.
 */
#include "platform/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UnicodeTextTest, Utf8IsRecognisedByItsWellFormedSequencesOnly) {
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;
  };
  // F4 8F BF BF is U+10FFFF and F4 90 80 80 would be the value after it, so the two pin the upper
  // limit from both sides. ED A0 80 would decode to U+D800, the first surrogate.
  const Case cases[] = {
      {"ASCII", "REGEDIT4\r\n", true},
      {"two to four bytes", "\xC3\xA9 \xE2\x80\x9C \xF0\x9F\x98\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"Windows-1252 e acute", "caf\xE9", false},
      {"cut short", "\xE2\x80", false},
      {"lone continuation byte", "\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.what;
}

TEST(UnicodeTextTest, Utf16LeRoundTripsEveryPlane) {
  const std::string utf8 = "A\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80";  // A, e acute, em dash, U+1F600
  // The explicit length keeps the zero bytes, at which a bare C string would end. The last four
  // bytes are the pair D83D DE00: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits (0x3D) go onto
  // 0xD800 and lower ten (0x200) onto 0xDC00.
  const std::string utf16("A\0\xE9\0\x14\x20\x3D\xD8\x00\xDE", 10);
  std::string bytes;
  ASSERT_TRUE(Utf8ToUtf16Le(utf8, bytes));
  EXPECT_EQ(bytes, utf16);
  std::string back;
  ASSERT_TRUE(Utf16LeToUtf8(utf16, back));
  EXPECT_EQ(back, utf8);
}

TEST(UnicodeTextTest, BrokenUtf16IsRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The third literal is split because A is a hex digit, which the escape before it would
  // otherwise absorb.
  const Case cases[] = {
      {"odd length", std::string("A\0B", 3)},
      {"high surrogate at the end", std::string("A\0\x3D\xD8", 4)},
      {"high surrogate before a letter", std::string("\x3D\xD8" "A\0", 4)},
      {"low surrogate alone", std::string("\x00\xDE", 2)},
  };
  for (const Case& c : cases) {
    std::string utf8 = "unchanged";
    EXPECT_FALSE(Utf16LeToUtf8(c.bytes, utf8)) << c.what;
    EXPECT_EQ(utf8, "unchanged") << c.what;
  }
}

TEST(UnicodeTextTest, Windows1252BytesRoundTripThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(Utf8ToCp1252(Cp1252ToUtf8(all), back));
  EXPECT_EQ(back, all);
  // Bytes 0x93 and 0x94 are the curly quotes U+201C and U+201D, so taking the byte value as the
  // code point would fail here.
  EXPECT_EQ(Cp1252ToUtf8("\x93" "a\x94"), "\xE2\x80\x9C" "a\xE2\x80\x9D");
  back = "unchanged";
  EXPECT_FALSE(Utf8ToCp1252("\xE6\x97\xA5", back));  // a CJK character has no byte
  EXPECT_FALSE(Utf8ToCp1252("\xE9", back));          // not UTF-8
  EXPECT_EQ(back, "unchanged");
}

}  // namespace
