/*
 * Checks the byte classifier by asking both RecoverySettings::IsValidChar and a CharClassTable
 * built from the same settings. One list of hand-written cases feeds two tests: the first holds
 * sample bytes against fixed answers, the second reuses only the settings, adds extreme and seeded
 * random ones, and compares the two ways over all 256 bytes. The other tests cover 0x80-0xFF with
 * empty lists and the whitespace and punctuation helpers.
 */
#include "recovery/char_classifier.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/random_settings.h"

namespace {

// Both lists are assigned even when left out, so the default MoreValid does not carry over: 0x91
// is valid under RecoverySettings{} but not under Switches(0, 0, 0).
RecoverySettings Switches(int alphabet, int numeric, int punctuation, std::string ignore = "",
                          std::string moreValid = "") {
  RecoverySettings s;
  s.Alphabet = alphabet;
  s.Numeric = numeric;
  s.Punctuation = punctuation;
  s.IgnoreChars = std::move(ignore);
  s.MoreValid = std::move(moreValid);
  return s;
}

struct ClassCase {
  const char* what;
  RecoverySettings settings;
  std::vector<unsigned char> valid;
  std::vector<unsigned char> invalid;
};

const std::vector<ClassCase>& ClassCases() {
  // The zero-byte case gives its string a length of 3, because one built from the bare literal
  // would end at the zero and 0xE9 would not be listed.
  static const std::vector<ClassCase> cases = {
      {"defaults", RecoverySettings{},
       {'a', 'z', 'A', 'Z', '0', '9', '!', '/', ':', '?', '@', '[', '`', '{', '~', ' ', '\t', '\n', '\r', 0x91,
        0x92, 0x93, 0x94, 0x95, 0x96, 0x97},
       {0x00, 0x01, 0x08, 0x0B, 0x0C, 0x0E, 0x1F, 0x7F, 0x80, 0x90, 0x98, 0xE9, 0xFF}},
      {"everything off, lists empty", Switches(0, 0, 0),
       {' ', '\t', '\n', '\r'},
       {'a', 'Z', '0', '!', '@', '~', 0x91, 0x0B, 0x00}},
      {"letters only: the at sign is a letter", Switches(1, 0, 0),
       {'@', 'A', 'Z', 'a', 'z'},
       {'?', '[', '`', '{', '0', '!'}},
      {"punctuation only: the at sign is punctuation too", Switches(0, 0, 1),
       {'@', '!', '/', ':', '?', '[', '`', '{', '~'},
       {'A', 'Z', 'a', 'z', '0', 0x7F}},
      {"digits only", Switches(0, 1, 0), {'0', '5', '9'}, {'/', ':', 'a', '@'}},
      {"any nonzero switch counts as on", Switches(7, -1, INT32_MIN), {'a', '5', '!'}, {0x7F}},
      {"ignored space stays ignored although also listed as valid", Switches(1, 1, 1, " ", " "),
       {'a', '\t'},
       {' '}},
      {"ignore list beats whitespace with everything off", Switches(0, 0, 0, "\n\t"), {' ', '\r'}, {'\n', '\t'}},
      {"ignore list is case-sensitive", Switches(1, 1, 1, "e"), {'E', 'f'}, {'e'}},
      {"a listed high byte is valid, its neighbours are not", Switches(1, 1, 1, "", "\xE9"),
       {0xE9},
       {0xC9, 0xE8, 0xEA}},
      {"listed in both lists is invalid", Switches(1, 1, 1, "\x91", kDefaultMoreValid), {0x92}, {0x91}},
      {"control bytes valid only when listed", Switches(0, 0, 0, "", "\x01\x7F"), {0x01, 0x7F}, {0x02, 0x7E}},
      {"ignore list wins over every class", Switches(1, 1, 1, "a5!@"), {'b', '6', '?'}, {'a', '5', '!', '@'}},
      {"a zero byte in a list never makes 0x00 valid", Switches(1, 1, 1, "", std::string("x\0\xE9", 3)),
       {0xE9, 'x'},
       {0x00}},
      {"list order and repeats do not matter", Switches(0, 0, 0, "", "zzaz"), {'a', 'z'}, {'b'}},
  };
  return cases;
}

TEST(CharClassifierTest, ClassesAndLists) {
  for (const ClassCase& c : ClassCases()) {
    SCOPED_TRACE(c.what);
    const CharClassTable table(c.settings);
    for (unsigned char b : c.valid) {
      // Where char is signed the cast turns 0xE9 into -23, so this also covers negative arguments,
      // while the table is indexed by the unsigned value. int{b} prints a number instead of a raw
      // character.
      EXPECT_TRUE(c.settings.IsValidChar(static_cast<char>(b))) << "byte " << int{b};
      EXPECT_TRUE(table.IsValid(b)) << "byte " << int{b};
    }
    for (unsigned char b : c.invalid) {
      EXPECT_FALSE(c.settings.IsValidChar(static_cast<char>(b))) << "byte " << int{b};
      EXPECT_FALSE(table.IsValid(b)) << "byte " << int{b};
    }
  }
}

// The bytes 0x80-0xFF behave as negative numbers: no class range takes them,
// so with every switch on they are still invalid unless listed.
TEST(CharClassifierTest, HighBytesMatchNoClass) {
  const RecoverySettings s = Switches(1, 1, 1);
  for (int b = 0x80; b <= 0xFF; ++b) EXPECT_FALSE(s.IsValidChar(static_cast<char>(b))) << b;
}

TEST(CharClassifierTest, TableAgreesWithTheRulesForEveryByte) {
  std::vector<RecoverySettings> all;
  for (const ClassCase& c : ClassCases()) all.push_back(c.settings);
  RecoverySettings everyByte = Switches(1, 1, 1);
  for (int b = 0; b < 256; ++b) everyByte.MoreValid.push_back(static_cast<char>(b));
  all.push_back(everyByte);
  // The vector already holds a copy of everyByte, so this makes a second extreme without altering
  // the first: every byte listed as valid, seven of them ignored.
  everyByte.IgnoreChars = "aeiou\x80\xFF";
  all.push_back(everyByte);
  // The fixed seed repeats the same generator sequence, so a settings number in a failure can be
  // looked up again: after the 15 cases, #15 and #16 are the everyByte settings and #17 is the
  // first random one.
  std::mt19937 rng(20240611);
  for (int i = 0; i < 500; ++i) all.push_back(RandomSettings(rng));

  for (std::size_t i = 0; i < all.size(); ++i) {
    const CharClassTable table(all[i]);
    for (int b = 0; b < 256; ++b) {
      ASSERT_EQ(table.IsValid(static_cast<std::uint8_t>(b)), all[i].IsValidChar(static_cast<char>(b)))
          << "settings #" << i << ", byte " << b;
    }
  }
}

TEST(CharClassifierTest, ByteClassHelpers) {
  std::string whitespace, punctuation;
  for (int b = 0; b < 256; ++b) {
    if (IsWhitespaceByte(static_cast<std::uint8_t>(b))) whitespace.push_back(static_cast<char>(b));
    if (IsPunctuationByte(static_cast<std::uint8_t>(b))) punctuation.push_back(static_cast<char>(b));
  }
  // The bytes were gathered in rising order, so comparing whole strings catches an extra byte as
  // well as a missing one.
  EXPECT_EQ(whitespace, "\t\n\r ");
  EXPECT_EQ(punctuation, "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
}

}  // namespace
