/*
 * Checks the Windows-1252 conversions in both directions, including the undefined bytes and the
 * characters that have no byte.
 */
#include "platform/cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252Test, EveryByteRoundTrips) {
  std::string all;
  // Starts at 1, so the zero byte is not covered here.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string back;
  ASSERT_TRUE(UnicodeToCp1252(Cp1252ToUnicode(all), back));
  EXPECT_EQ(back, all);
}

TEST(Cp1252Test, KnownCharacters) {
  struct Case {
    unsigned char byte;
    char32_t ch;
  };
  const Case cases[] = {
      {0x41, U'A'},     {0x80, U'\u20AC'}, {0x91, U'\u2018'}, {0x92, U'\u2019'}, {0x93, U'\u201C'},
      {0x94, U'\u201D'}, {0x95, U'\u2022'}, {0x96, U'\u2013'}, {0x97, U'\u2014'}, {0x81, U'\u0081'},
      {0x8D, U'\u008D'}, {0x8F, U'\u008F'}, {0x90, U'\u0090'}, {0x9D, U'\u009D'}, {0xE9, U'\u00E9'},
      {0xFF, U'\u00FF'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1252ToChar(c.byte), c.ch) << int(c.byte);
    std::string b;
    ASSERT_TRUE(UnicodeToCp1252(std::u32string(1, c.ch), b));
    EXPECT_EQ(b, std::string(1, static_cast<char>(c.byte)));
  }
}

TEST(Cp1252Test, CharactersWithoutAByteAreRefusedAndNamed) {
  // U+0080 and U+0091 are refused because bytes 0x80 and 0x91 already stand for U+20AC and U+2018.
  for (char32_t c : {U'\u0080', U'\u0091', U'\u0100', U'\u4E2D', U'\U0001F600'}) {
    std::string bytes = "unchanged";
    char32_t bad = 0;
    // The two letters in front convert first, so the failure comes midway and must not leave "ok"
    // in `bytes`.
    EXPECT_FALSE(UnicodeToCp1252(std::u32string(U"ok") + c, bytes, &bad));
    EXPECT_EQ(bad, c);
    EXPECT_EQ(bytes, "unchanged");
  }
}

}  // namespace
