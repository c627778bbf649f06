/*
 * Runs one table of typed and expected byte strings through TypedCharactersIn and checks both text
 * settings and one number.
 */
#include "ui/typed_characters.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedCharacters, AScanInACodePageGetsTheCharactersTypedAsItsBytes) {
  // The curly quotes followed by an x show that a character without a byte is dropped and the rest
  // kept, so the result may be shorter than the input.
  const struct {
    const char* name;
    CodePage page;
    std::string typed;  // Windows-1252
    std::string given;  // in `page`
  } cases[] = {
      {"é in CP437 is 0x82, not Θ (0xE9)", CodePage::kCp437, "\xE9", "\x82"},
      {"ASCII is the same everywhere", CodePage::kMacRoman, "{}#", "{}#"},
      {"curly quotes have no CP437 byte", CodePage::kCp437, "\x91\x92x", "x"},
      {"curly quotes in Mac Roman", CodePage::kMacRoman, "\x93\x94", "\xD2\xD3"},
      {"Windows-1252 stays as typed", CodePage::kCp1252, "\x80\xE9\x91", "\x80\xE9\x91"},
      {"the euro sign in ISO 8859-15", CodePage::kIso8859_15, "\x80", "\xA4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecoverySettings typed;
    typed.IgnoreChars = c.typed;
    // The added letter makes the two settings differ, so mixing them up would fail.
    typed.MoreValid = c.typed + "a";
    typed.MaxWordSize = 42;
    const RecoverySettings given = TypedCharactersIn(typed, c.page);
    EXPECT_EQ(given.IgnoreChars, c.given);
    EXPECT_EQ(given.MoreValid, c.given + "a");
    EXPECT_EQ(given.MaxWordSize, 42);
  }
}

}  // namespace
