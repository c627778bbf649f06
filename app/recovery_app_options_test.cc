/*
 * Argument lists go through ParseAppOptions in memory, and the tests compare the filled AppOptions
 * and the exact error text. One test walks a table of accepted and refused lists, the next follows
 * source options into the drive and scan settings, and the last feeds the options found in the
 * AppUsage text back to the parser, so help and parser cannot drift apart. The image and mapfile
 * names need not exist, because parsing only stores them.
 */
#include "app/recovery_app_options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/help_options.h"

namespace {

// Rows with ok false describe only the error text; their other columns are placeholders that the
// loop does not compare.
TEST(AppOptions, ParsesTheDriveAndMapfileAndRefusesTheRest) {
  const struct {
    std::vector<std::string> args;
    bool ok;
    std::string path, mapfile;
    bool help, version;
    std::string error;
  } cases[] = {
      {{}, true, "", "", false, false, ""},
      {{"--drive-a", "disk.img"}, true, "disk.img", "", false, false, ""},
      {{"--drive-a=/dev/sdb", "--mapfile=m.map"}, true, "/dev/sdb", "m.map", false, false, ""},
      {{"--mapfile", "x.map", "--drive-a", "x.img"}, true, "x.img", "x.map", false, false, ""},
      {{"--help"}, true, "", "", true, false, ""},
      {{"--version"}, true, "", "", false, true, ""},
      {{"--drive-a"}, false, "", "", false, false, "option '--drive-a' needs a value"},
      {{"--mapfile"}, false, "", "", false, false, "option '--mapfile' needs a value"},
      {{"--frobnicate"}, false, "", "", false, false, "unknown option '--frobnicate'"},
      // An image alone is drive A:, as a file manager gives it; one only.
      {{"disk.img"}, true, "disk.img", "", false, false, ""},
      {{"disk.img", "--mapfile=d.map"}, true, "disk.img", "d.map", false, false, ""},
      {{"a.img", "b.img"}, false, "", "", false, false, "unexpected argument 'b.img'"},
      {{"--drive-a=a.img", "b.img"}, false, "", "", false, false, "unexpected argument 'b.img'"},
      {{"--mapfile="}, false, "", "", false, false, "--mapfile needs a file name"},
      {{"--read-every-sector=yes"}, false, "", "", false, false, "--read-every-sector takes no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Fresh for each row, since ParseAppOptions adds to what it is handed: a drive path left from
    // an earlier row would turn a later lone "disk.img" into an unexpected argument.
    AppOptions options;
    std::string error;
    EXPECT_EQ(ParseAppOptions(c.args, options, &error), c.ok);
    // Compared on success too, where the empty string shows that parsing left the error untouched.
    EXPECT_EQ(error, c.error);
    // A refused list can leave options half filled: "--drive-a=a.img" has already stored its path
    // when "b.img" fails.
    if (!c.ok) continue;
    EXPECT_EQ(options.source.drive.path, c.path);
    EXPECT_EQ(options.source.drive.mapfile, c.mapfile);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
  }
}

TEST(AppOptions, TakesTheSourceOptionsInBothForms) {
  AppOptions options;
  std::string error;
  // Both value forms are mixed around a flag. If --read-every-sector consumed the next argument,
  // --write-mapfile would vanish and scan.map would be taken for a stray argument.
  ASSERT_TRUE(ParseAppOptions({"--drive-a", "d.img", "--geometry", "40/2/9", "--damaged-sectors=keep",
                               "--read-every-sector", "--write-mapfile", "scan.map", "--format=raw", "--encoding",
                               "macroman"},
                              options, &error))
      << error;
  // The option is written cylinders/heads/sectors while the struct starts with heads, so 40/2/9
  // becomes {2, 40, 9, 512}.
  EXPECT_EQ(options.source.drive.media.geometry, (DiskGeometry{2, 40, 9, 512}));
  // One --damaged-sectors=keep must reach two places, the drive's media options and the scan's, so
  // both are checked.
  EXPECT_TRUE(options.source.drive.media.keepDamaged);
  EXPECT_TRUE(options.source.scan.keepDamaged);
  EXPECT_TRUE(options.source.scan.readEverySector);
  EXPECT_EQ(options.source.scan.writeMapfile, "scan.map");
  EXPECT_EQ(options.source.drive.format, "raw");
  EXPECT_EQ(options.source.scan.encoding.codePage, CodePage::kMacRoman);
  // Which were given, so that the profile gives the others.
  EXPECT_EQ(options.given, (std::set<std::string>{"--geometry", "--damaged-sectors", "--read-every-sector",
                                                   "--write-mapfile", "--format", "--encoding"}));
  // Parsing again into the same object replaces the earlier macroman value.
  ASSERT_TRUE(ParseAppOptions({"--encoding=cp437"}, options, &error)) << error;
  EXPECT_EQ(options.source.scan.encoding.codePage, CodePage::kCp437);
  EXPECT_FALSE(ParseAppOptions({"--geometry"}, options, &error));
  EXPECT_EQ(error, "option '--geometry' needs a value");
}

TEST(AppOptionsTest, EveryOptionTheHelpListsIsTakenAsItShowsIt) {
  const auto listed = ListedOptions(AppUsage());
  // Without this an empty list would let the loop below pass having tested nothing.
  ASSERT_FALSE(listed.empty());
  for (const auto& [name, takesValue] : listed) {
    AppOptions o;
    std::string error;
    // Used the other way round, the option is refused as known, not unknown.
    EXPECT_FALSE(ParseAppOptions({takesValue ? name : name + "=x"}, o, &error)) << name;
    // An option the parser does not know gives "unknown option", which contains neither phrase, so
    // a help entry without a matching parser row fails here.
    EXPECT_NE(error.find(takesValue ? "needs a value" : "takes no value"), std::string::npos) << name << ": " << error;
  }
}

}  // namespace
