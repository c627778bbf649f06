/*
 * Passes argument lists to ParseCliOptions and checks the resulting CliOptions, or the error text
 * for bad usage. A stub stands in for the profile loader, so no saved settings are read.
 * DecodeByteList is also tested directly, and the last test takes its cases from the help text
 * itself, so that help and parser cannot drift apart.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "settings/recovery_presets.h"
#include "testing/help_options.h"

namespace {

// Replaces the settings whole and marks them with 77 and "q", by which a test can tell that the
// loader ran.
bool LoadProfileStub(RecoverySettings& s, std::string*) {
  s = RecoverySettings{};
  s.MaxWordSize = 77;
  s.IgnoreChars = "q";
  return true;
}

bool Parse(std::vector<std::string> args, CliOptions& o, std::string& error) {
  return ParseCliOptions(args, o, &error, LoadProfileStub);
}

TEST(CliOptionsTest, DefaultsArePresetText) {
  CliOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"disk.img", "out.txt"}, o, error)) << error;
  EXPECT_EQ(o.settings, RecoverySettings{});
  EXPECT_EQ(o.source.drive.path, "disk.img");
  EXPECT_EQ(o.output, "out.txt");
  EXPECT_FALSE(o.quiet);
}

// Each name starts from its entry of the preset table (whose values the
// presets' own test states), with single values applied on top.
TEST(CliOptionsTest, PresetNamesStartFromTheirPreset) {
  // Must stand in the order of the preset table, because the same index picks the expected
  // settings.
  const char* const names[kPresetCount] = {"text", "code", "anything"};
  for (int i = 0; i < kPresetCount; ++i) {
    CliOptions o;
    std::string error;
    // A preset given after single values still only sets the starting point.
    ASSERT_TRUE(Parse({"--label-sectors", std::string("--preset=") + names[i], "a", "b"}, o, error)) << error;
    RecoverySettings expected = PresetSettings(i);
    expected.WriteSec = 1;  // --label-sectors applies on top of the preset
    EXPECT_EQ(o.settings, expected) << names[i];
  }
}

TEST(CliOptionsTest, SingleValuesOverrideTheStart) {
  CliOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--profile", "--alphabet=off", "--numeric=off", "--punctuation=off",
                     "--ignore=a\\x20\\\\", "--more-valid=\\xE9", "--max-word-length=100", "--max-dirtiness=0",
                     "--mapfile=m.map", "--quiet", "src", "out"},
                    o, error))
      << error;
  EXPECT_EQ(o.settings.Alphabet, 0);
  EXPECT_EQ(o.settings.Numeric, 0);
  EXPECT_EQ(o.settings.Punctuation, 0);
  EXPECT_EQ(o.settings.IgnoreChars, "a \\");
  EXPECT_EQ(o.settings.MoreValid, "\xE9");
  EXPECT_EQ(o.settings.MaxWordSize, 100);
  EXPECT_EQ(o.settings.MaxDirtyness, 0);
  // --mapfile is in neither option table, so this also covers the hand-over to the source options.
  EXPECT_EQ(o.source.drive.mapfile, "m.map");
  EXPECT_TRUE(o.quiet);
}

TEST(CliOptionsTest, ProfileIsTheStartingPoint) {
  CliOptions o;
  std::string error;
  // The option stands after both operands, which is allowed as long as no "--" comes before it.
  ASSERT_TRUE(Parse({"src", "out", "--profile"}, o, error)) << error;
  EXPECT_EQ(o.settings.MaxWordSize, 77);
  EXPECT_EQ(o.settings.IgnoreChars, "q");
}

TEST(CliOptionsTest, BadUsageNamesTheOption) {
  struct Case {
    std::vector<std::string> args;
    // A part of the message that must appear; the rest of the wording is free to change.
    const char* mentions;
  };
  const Case cases[] = {
      {{"--max-word-length=0", "a", "b"}, "--max-word-length"},
      {{"--max-word-length=101", "a", "b"}, "--max-word-length"},
      {{"--max-word-length=2x", "a", "b"}, "--max-word-length"},
      {{"--max-word-length=", "a", "b"}, "--max-word-length"},
      {{"--max-dirtiness=-1", "a", "b"}, "--max-dirtiness"},
      {{"--max-dirtiness=99999999999", "a", "b"}, "--max-dirtiness"},
      {{"--alphabet=yes", "a", "b"}, "--alphabet"},
      {{"--ignore=\\x00", "a", "b"}, "--ignore"},
      {{"--more-valid=\\x4", "a", "b"}, "--more-valid"},
      {{"--more-valid=\\q", "a", "b"}, "--more-valid"},
      {{"--ignore=abc\\", "a", "b"}, "--ignore"},
      {{"--max-word-length=+5", "a", "b"}, "--max-word-length"},
      {{"--max-word-length=0x10", "a", "b"}, "--max-word-length"},
      {{"--max-word-length= 5", "a", "b"}, "--max-word-length"},
      {{"--max-dirtiness=2147483648", "a", "b"}, "--max-dirtiness"},
      {{"--preset=fast", "a", "b"}, "--preset"},
      {{"--preset", "a", "b"}, "--preset needs a value"},
      {{"--mapfile=", "a", "b"}, "--mapfile needs a file name"},
      {{"--quiet=yes", "a", "b"}, "--quiet takes no value"},
      {{"--label-sectors=1", "a", "b"}, "--label-sectors takes no value"},
      {{"--overwrite=1", "a", "b"}, "--overwrite takes no value"},
      {{"", "b"}, "SOURCE is an empty name"},
      {{"a", ""}, "OUTPUT is an empty name"},
      {{"--", "a", "b", "--quiet"}, "too many arguments: '--quiet' after SOURCE and OUTPUT"},
      {{"--bogus", "a", "b"}, "--bogus"},
      {{"-x", "a", "b"}, "-x"},
      {{"a"}, "SOURCE and OUTPUT"},
      {{"a", "b", "c"}, "too many"},
  };
  for (const Case& c : cases) {
    CliOptions o;
    std::string error;
    EXPECT_FALSE(Parse(c.args, o, error)) << c.mentions;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(CliOptionsTest, ByteListEscapes) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  // The first \x91\x97 is eight characters of text, the second two real bytes. \xfF mixes the
  // cases of its digits, and the raw \xe9 byte must pass through unchanged.
  for (const Case& c : {Case{"", ""}, Case{"abc", "abc"}, Case{"\\x91\\x97", "\x91\x97"}, Case{"\\\\", "\\"},
                        Case{"\\xfF", "\xff"}, Case{"\xe9", "\xe9"}}) {
    std::string bytes, error;
    ASSERT_TRUE(DecodeByteList(c.text, bytes, &error)) << c.text << ": " << error;
    EXPECT_EQ(bytes, c.bytes) << c.text;
  }
}

TEST(CliOptionsTest, HelpAndVersionNeedNoArguments) {
  CliOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--help"}, o, error));
  EXPECT_TRUE(o.help);
  // Reusing `o` is fine, because each parse starts by resetting it.
  ASSERT_TRUE(Parse({"--version"}, o, error));
  EXPECT_TRUE(o.version);
}

TEST(CliOptionsTest, DoubleDashEndsOptions) {
  CliOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--", "-odd-name.img", "out"}, o, error)) << error;
  EXPECT_EQ(o.source.drive.path, "-odd-name.img");
  // Before "--" options still count, so --quiet is obeyed while --label-sectors becomes the output
  // name.
  ASSERT_TRUE(Parse({"--quiet", "in.img", "--", "--label-sectors"}, o, error)) << error;
  EXPECT_EQ(o.output, "--label-sectors");
  EXPECT_EQ(o.settings.WriteSec, 0) << "an option after -- is a name";
  ASSERT_TRUE(Parse({"in.img", "-"}, o, error)) << error;
  EXPECT_EQ(o.output, "-") << "standard output";
}

TEST(CliOptionsTest, EveryOptionTheHelpListsIsTakenAsItShowsIt) {
  const auto listed = ListedOptions(CliUsage());
  ASSERT_FALSE(listed.empty());
  // Going by the help text means that a new table row is tested without a change here.
  for (const auto& [name, takesValue] : listed) {
    CliOptions o;
    std::string error;
    // Used the other way round, the option is refused as known, not unknown.
    EXPECT_FALSE(Parse({takesValue ? name : name + "=x", "a", "b"}, o, error)) << name;
    // Either phrase shows that the name was recognised, since an unknown one gives "unknown
    // option". Source options are refused by ApplySourceOption, so its messages need the same
    // phrases.
    EXPECT_NE(error.find(takesValue ? "needs a value" : "takes no value"), std::string::npos) << name << ": " << error;
  }
}

}  // namespace
