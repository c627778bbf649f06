/*
 * Pins the exact text of the help layout and the whole-name matching of the row lookup. The layout
 * is checked one option at a time, then through a table of two rows.
 */
#include "options/option_table.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionHelpTest, LinesUpTheHelpAtTheColumn) {
  struct Case {
    const char* name;
    const char* value;
    const char* help;
    std::size_t column;
    const char* expected;
  };
  const Case cases[] = {
      {"--quiet", "", "no progress bar", 12, "  --quiet   no progress bar\n"},
      {"--mapfile", "FILE", "a mapfile", 18, "  --mapfile=FILE  a mapfile\n"},
      // Two spaces at least; a longer name stands on its own line.
      {"--mapfile", "FILE", "a mapfile", 17, "  --mapfile=FILE\n                 a mapfile\n"},
      {"--x", "", "first\nsecond", 8, "  --x   first\n        second\n"},
  };
  for (const Case& c : cases) {
    std::string text;
    AppendOptionHelp(text, c.name, c.value, c.help, c.column);
    EXPECT_EQ(text, c.expected) << c.name << " at " << c.column;
  }
}

TEST(OptionTableTest, FindsRowsByTheirWholeName) {
  struct Target {};
  // The apply pointers can be null because neither lookup nor help output calls them.
  const std::vector<Option<Target>> rows = {
      {"--mapfile", "FILE", "a mapfile", nullptr},
      {"--quiet", "", "quiet", nullptr},
  };
  EXPECT_EQ(FindOption(rows, "--quiet"), &rows[1]);
  EXPECT_TRUE(FindOption(rows, "--quiet")->IsFlag());
  EXPECT_FALSE(FindOption(rows, "--mapfile")->IsFlag());
  EXPECT_EQ(FindOption(rows, "--map"), nullptr);
  EXPECT_EQ(FindOption(rows, "--mapfile=x"), nullptr);
  // With its indent "--mapfile=FILE" is 16 characters, leaving no gap at column 16, so its help
  // moves down; "--quiet" takes 9 and gets 7 spaces.
  EXPECT_EQ(OptionHelp(rows, 16), "  --mapfile=FILE\n                a mapfile\n  --quiet       quiet\n");
}

}  // namespace
