#include "platform/code_pages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/cp1252.h"

namespace {

// What glibc's iconv makes of one byte in the code page it calls `name`; 0
// when it knows no character for the byte.
char32_t IconvChar(const char* name, std::uint8_t b) {
  iconv_t cd = iconv_open("UTF-32LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(b)};
  unsigned char out[8] = {};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(out);
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  const std::size_t n = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (n == static_cast<std::size_t>(-1) || outLeft != 4) return 0;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

bool IsPrivateUse(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

TEST(CodePagesTest, EveryByteAsIconvReadsIt) {
  const struct {
    CodePage page;
    const char* iconvName;
  } pages[] = {{CodePage::kCp437, "CP437"},         {CodePage::kCp850, "CP850"},
               {CodePage::kCp1252, "CP1252"},       {CodePage::kMacRoman, "MACINTOSH"},
               {CodePage::kIso8859_1, "ISO-8859-1"}, {CodePage::kIso8859_15, "ISO-8859-15"}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.iconvName);
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<std::uint8_t>(b);
      const char32_t ours = CodePageChar(p.page, byte);
      const char32_t theirs = IconvChar(p.iconvName, byte);
      if (theirs == 0 && b != 0) {
        // A byte the page leaves undefined: the C1 control of its value.
        EXPECT_EQ(ours, char32_t(b)) << "byte " << b;
      } else if (p.page == CodePage::kMacRoman && b == 0xC6) {
        // Apple's own table has the increment sign, U+2206; glibc the Greek
        // capital delta that it looks like.
        EXPECT_EQ(ours, char32_t{0x2206});
        EXPECT_EQ(theirs, char32_t{0x0394});
      } else if (IsPrivateUse(theirs)) {
        // The Apple logo: private use in every table, at different places.
        EXPECT_TRUE(IsPrivateUse(ours)) << "byte " << b;
      } else {
        EXPECT_EQ(ours, theirs) << "byte " << b;
      }
    }
  }
}

TEST(CodePagesTest, NamesRoundTrip) {
  for (CodePage page : kAllCodePages) EXPECT_EQ(CodePageByName(CodePageName(page)), page);
  EXPECT_EQ(CodePageByName("CP437"), std::nullopt);
  EXPECT_EQ(CodePageByName("bytes"), std::nullopt);
  EXPECT_EQ(CodePageByName(""), std::nullopt);
}

// The dialogs' Windows-1252 is the same table.
TEST(CodePagesTest, DialogsShareTheWindows1252Table) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(Cp1252ToChar(static_cast<unsigned char>(b)), CodePageChar(CodePage::kCp1252, static_cast<std::uint8_t>(b)));
  }
}

}  // namespace
