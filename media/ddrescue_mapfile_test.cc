/*
 * Checks the mapfile reader from text to answers. One realistic map serves the questions about
 * rescued sectors, tables of short texts cover the accepted forms and the refused ones with their
 * messages, and files in a temporary directory check that Load adds the path to its errors.
 */
#include "media/ddrescue_mapfile.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/stamped_image.h"

namespace {

// A mapfile as GNU ddrescue writes it for a floppy with a few bad spots.
const char kRescue[] =
    "# Mapfile. Created by GNU ddrescue version 1.27\n"
    "# Command line: ddrescue -d /dev/fd0 disk.img disk.map\n"
    "# current_pos  current_status  current_pass\n"
    "0x00001000     +               1\n"
    "#      pos        size  status\n"
    "0x00000000  0x00000400  +\n"     // sectors 0, 1
    "0x00000400  0x00000100  -\n"     // first half of sector 2
    "0x00000500  0x00000100  +\n"     // second half of sector 2
    "0x00000600  0x00000200  /\n"     // sector 3 not scraped
    "0x00000800  0x00000200  +\n"     // sector 4 ...
    "0x00000A00  0x00000400  +\n"     // ... 5 and 6 in a second '+' block
    "0x00000E00  0x00000200  ?\n"     // sector 7 not tried
    "0x00001000  0x00167000  +\n";    // 8 to the end

// Sector 2 is half good and must count as lost. The last block ends at 0x1000 + 0x167000 =
// 0x168000, which is 2880 * 512, so sector 2879 is the last one covered and 2880 lies outside the
// map.
TEST(DdrescueMapfileTest, SectorIsRescuedOnlyWhenAllItsBytesAre) {
  std::string error;
  const auto map = DdrescueMapfile::Parse(kRescue, &error);
  ASSERT_TRUE(map) << error;
  const struct {
    std::uint64_t sector;
    bool rescued;
  } cases[] = {
      {0, true},  {1, true},  {2, false}, {3, false},   {4, true},    {5, true},
      {6, true},  {7, false}, {8, true},  {2879, true}, {2880, false}, {100000, false},
  };
  for (const auto& c : cases) EXPECT_EQ(map->IsRescued(c.sector * 512, 512), c.rescued) << "sector " << c.sector;
  EXPECT_TRUE(map->IsRescued(0x500, 0x100)) << "the good half of sector 2";
  // 0x900 to 0xD00 starts in the middle of one block and ends inside the next.
  EXPECT_TRUE(map->IsRescued(0x900, 0x400)) << "across two adjacent '+' blocks";
}

// Each text must parse, and the number of stored blocks shows that comments, blank lines and the
// status line did not turn into blocks. F and G are valid here only as the status of the whole
// run; the test below has F refused on a block.
TEST(DdrescueMapfileTest, AcceptsTheFormsDdrescueWrites) {
  const struct {
    const char* name;
    const char* text;
    std::size_t blocks;
  } cases[] = {
      {"old two-field status line", "0x0 +\n0x0 0x168000 +\n", 1},
      {"decimal numbers", "0 ?\n0 1024 +\n1024 512 -\n", 2},
      {"upper-case hex", "0X0 * 2\n0X0 0X400 +\n", 1},
      {"CR LF lines and blank lines", "0x0 + 1\r\n\r\n0x0 0x400 +\r\n", 1},
      {"indented comments and trailing comment", "  # hi\n0 F 3 # filling\n0 512 + # good\n", 1},
      {"gap between blocks", "0 +\n0 512 +\n4096 512 +\n", 2},
      {"status line only", "0 ?\n", 0},
      {"status G", "0 G\n", 0},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto map = DdrescueMapfile::Parse(c.text, &error);
    ASSERT_TRUE(map) << c.name << ": " << error;
    EXPECT_EQ(map->Blocks().size(), c.blocks) << c.name;
  }
  // A gap is not rescued.
  const auto gap = DdrescueMapfile::Parse("0 +\n0 512 +\n4096 512 +\n", nullptr);
  // Bytes 512 to 4095 belong to no block.
  EXPECT_FALSE(gap->IsRescued(512, 512));
}

TEST(DdrescueMapfileTest, RejectsMalformedMapfilesNamingTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "no status line"},
      {"# only comments\n\n", "no status line"},
      {"0x0\n", "line 1: expected the status line"},
      {"0x0 + 1 9\n", "line 1: expected the status line"},
      {"zz +\n", "line 1: bad current position 'zz'"},
      {"0 x\n", "line 1: bad current status 'x'"},
      {"0 + one\n", "line 1: bad current pass 'one'"},
      {"# c\n0 +\n0 512\n", "line 3: expected a block"},
      {"0 +\n0 512 + extra\n", "line 2: expected a block"},
      {"0 +\n0x 512 +\n", "line 2: bad position '0x'"},
      {"0 +\n0 0x1G +\n", "line 2: bad size '0x1G'"},
      {"0 +\n0 -512 +\n", "line 2: bad size '-512'"},
      {"0 +\n0 512 F\n", "line 2: bad block status 'F'"},
      {"0 +\n0 512 ++\n", "line 2: bad block status '++'"},
      {"0 +\n0 1024 +\n512 512 -\n", "line 3: block overlaps"},
      {"0 +\n1024 512 +\n0 512 -\n", "line 3: block overlaps"},
      {"0 +\n0 99999999999999999999 +\n", "line 2: bad size"},
      {"0 +\n0x7FFFFFFFFFFFFFFF 2 +\n", "line 2: block runs past"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DdrescueMapfile::Parse(c.text, &error)) << c.text;
    // rfind with position 0 matches only at the start, so each expected text is a prefix and may
    // leave out the rest of the message.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got \"" << error << "\" for " << c.text;
  }
}

TEST(DdrescueMapfileTest, LoadNamesTheFileInErrors) {
  ScopedTempDir dir;
  const std::string good = dir / "good.map";
  WriteWholeFile(good, std::string(kRescue));
  // A null error pointer is allowed.
  EXPECT_TRUE(DdrescueMapfile::Load(good, nullptr));

  const std::string bad = dir / "bad.map";
  WriteWholeFile(bad, std::string("0 +\n0 512 q\n"));
  std::string error;
  EXPECT_FALSE(DdrescueMapfile::Load(bad, &error));
  // The path from Load comes first, then the line and fault from Parse.
  EXPECT_EQ(error, "mapfile '" + bad + "': line 2: bad block status 'q'");

  EXPECT_FALSE(DdrescueMapfile::Load(dir / "none.map", &error));
  EXPECT_EQ(error, "mapfile cannot open '" + (dir / "none.map") + "': " + MissingFileReason(dir / "none.map"));

  // A directory must get its own message, not a read error, so it has to be recognised by its kind
  // before reading starts.
  EXPECT_FALSE(DdrescueMapfile::Load(dir.path(), &error));
  EXPECT_EQ(error, "mapfile '" + dir.path() + "' is a directory");
}

}  // namespace
