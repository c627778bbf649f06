/*
 * Checks the source options through their public functions: geometry parsing by itself, then which
 * values are accepted and how refusals are worded, then where --encoding and --damaged-sectors
 * store their settings. Expected errors are compared with the start of the message only, so a case
 * can leave out the tail, such as the list of format names.
 */
#include "options/source_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Expected geometries put heads before cylinders, unlike the text: "40/1/8" is {1, 40, 8, 512}.
// Among the refused texts, the twenty-digit number overflows unsigned, "0x50" stops at the x, and
// the padded ones fail because from_chars skips no spaces and the last field must be used up
// entirely.
TEST(SourceOptions, ParsesGeometries) {
  const struct {
    const char* text;
    std::optional<DiskGeometry> geometry;
  } cases[] = {
      {"80/2/9", DiskGeometry{2, 80, 9, 512}},
      {"40/1/8", DiskGeometry{1, 40, 8, 512}},
      {"255/2/255", DiskGeometry{2, 255, 255, 512}},
      {"80/3/9", std::nullopt},    // no floppy has three sides
      {"0/2/9", std::nullopt},     // nor no cylinders
      {"80/2/0", std::nullopt},    // nor empty tracks
      {"256/2/9", std::nullopt},   // nor 256 cylinders
      {"80/2", std::nullopt},      // a field short
      {"80/2/9/512", std::nullopt},
      {"80/2/9x", std::nullopt},
      {"+80/2/9", std::nullopt},
      {"-80/2/9", std::nullopt},
      {"80//9", std::nullopt},
      {"", std::nullopt},
      {"99999999999999999999/2/9", std::nullopt},
      {"0x50/2/18", std::nullopt},  // numbers are decimal
      {" 80/2/9", std::nullopt},
      {"80/2/9 ", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseGeometry(c.text), c.geometry);
  }
}

// A missing value (nullopt) and an empty one ("") are separate cases with separate errors:
// --mapfile answers "needs a value" to the first and "needs a file name" to the second, while
// --read-every-sector accepts the first and refuses the second.
TEST(SourceOptions, AppliesEachOptionAndRefusesBadValues) {
  const struct {
    const char* name;
    std::optional<std::string> value;
    const char* error;  // empty: accepted
  } cases[] = {
      {"--mapfile", "m.map", ""},
      {"--mapfile", "", "--mapfile needs a file name"},
      {"--mapfile", std::nullopt, "--mapfile needs a value (--mapfile=...)"},
      {"--write-mapfile", "", "--write-mapfile needs a file name"},
      {"--write-mapfile", "-", "--write-mapfile needs a file name; '-' (a standard stream) cannot be used"},
      {"--mapfile", "-", "--mapfile needs a file name; '-'"},
      {"--format", "raw", ""},
      {"--format", "RAW", "--format takes one of "},
      {"--geometry", "80/2/9", ""},
      {"--geometry", "eighty", "--geometry takes CYLINDERS/HEADS/SECTORS, such as 80/2/9 (heads 1 or 2, the others 1 to 255)"},
      {"--damaged-sectors", "keep", ""},
      {"--damaged-sectors", "skip", ""},
      {"--damaged-sectors", "", "--damaged-sectors takes skip or keep"},
      {"--read-every-sector", std::nullopt, ""},
      {"--read-every-sector", "", "--read-every-sector takes no value"},
      {"--encoding", "cp850", ""},
      {"--encoding", "bytes", ""},
      {"--encoding", "CP850", "--encoding takes one of bytes, cp437, cp850, cp1252, macroman, iso8859-1, iso8859-15, auto"},
      {"--encoding", "utf-8", "--encoding takes one of"},
      {"--encoding", std::nullopt, "--encoding needs a value (--encoding=...)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value.value_or("(none)"));
    SourceOptions options;
    std::string error;
    // An empty expected error stands for success, so the one table drives both the accepted and
    // the refused cases.
    EXPECT_EQ(ApplySourceOption(c.name, c.value, options, &error), *c.error == '\0');
    if (*c.error != '\0') {
      // Searching backwards from position 0 can match only at the very start, which makes this a
      // prefix test.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
}

TEST(SourceOptions, EncodingReachesTheScan) {
  const struct {
    const char* value;
    TextEncoding encoding;
  } cases[] = {
      {"bytes", TextEncoding::Bytes()},
      {"cp437", TextEncoding::Page(CodePage::kCp437)},
      {"cp850", TextEncoding::Page(CodePage::kCp850)},
      {"cp1252", TextEncoding::Page(CodePage::kCp1252)},
      {"macroman", TextEncoding::Page(CodePage::kMacRoman)},
      {"iso8859-1", TextEncoding::Page(CodePage::kIso8859_1)},
      {"iso8859-15", TextEncoding::Page(CodePage::kIso8859_15)},
      {"auto", TextEncoding::Auto()},
  };
  for (const auto& c : cases) {
    SourceOptions options;
    // Starting from something other than the default gives the "bytes" case its force: from a
    // fresh object it would pass even if the option stored nothing.
    options.scan.encoding = TextEncoding::Page(CodePage::kCp1252);  // the last one given counts
    std::string error;
    ASSERT_TRUE(ApplySourceOption("--encoding", c.value, options, &error)) << error;
    EXPECT_EQ(options.scan.encoding, c.encoding) << c.value;
  }
  EXPECT_EQ(SourceOptions{}.scan.encoding, TextEncoding{}) << "bytes unless given";
}

TEST(SourceOptions, DamagedSectorsReachBothTheSourceAndTheScan) {
  SourceOptions options;
  std::string error;
  ASSERT_TRUE(ApplySourceOption("--damaged-sectors", "keep", options, &error));
  EXPECT_TRUE(options.drive.media.keepDamaged);
  EXPECT_TRUE(options.scan.keepDamaged);
  // Applied to the same object, where both flags are now true, so this shows that "skip" clears
  // them and does not merely leave the default alone.
  ASSERT_TRUE(ApplySourceOption("--damaged-sectors", "skip", options, &error));
  EXPECT_FALSE(options.drive.media.keepDamaged);
  EXPECT_FALSE(options.scan.keepDamaged);
}

}  // namespace
