// Checks the bundled sample disk (samples/damaged-disk.img and its ddrescue
// mapfile): a 1.44 MB floppy whose file system is wiped but whose documents
// are still in the sectors, and a mapfile that covers the disk and marks some
// sectors bad. Also checks that the committed files are what make-sample-disk
// makes from samples/texts today.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

constexpr std::size_t kSector = 512;
constexpr std::size_t kDiskBytes = 1474560;

const std::string kSamples = std::string(SCRIVLET_SOURCE_DIR) + "/samples";

const std::string& Image() {
  static const std::string image = ReadWholeFile(kSamples + "/damaged-disk.img");
  return image;
}

std::uint8_t ByteAt(std::size_t offset) { return static_cast<std::uint8_t>(Image()[offset]); }
unsigned Word16(std::size_t offset) { return ByteAt(offset) | ByteAt(offset + 1) << 8; }

TEST(SampleDisk, IsAFormattedHighDensityFloppy) {
  ASSERT_EQ(Image().size(), kDiskBytes);
  EXPECT_EQ(ByteAt(510), 0x55);
  EXPECT_EQ(ByteAt(511), 0xAA);
  EXPECT_EQ(ByteAt(0), 0xEB);  // short jump over the parameter block
  struct Field {
    const char* name;
    std::size_t offset;
    int size;
    unsigned value;
  };
  const Field fields[] = {
      {"bytes per sector", 11, 2, 512}, {"sectors per cluster", 13, 1, 1},
      {"reserved sectors", 14, 2, 1},   {"FAT copies", 16, 1, 2},
      {"root entries", 17, 2, 224},     {"total sectors", 19, 2, 2880},
      {"media descriptor", 21, 1, 0xF0}, {"sectors per FAT", 22, 2, 9},
      {"sectors per track", 24, 2, 18}, {"heads", 26, 2, 2},
  };
  for (const Field& f : fields) {
    unsigned got = f.size == 1 ? ByteAt(f.offset) : Word16(f.offset);
    EXPECT_EQ(got, f.value) << f.name;
  }
}

// A 32-byte slot that a DOS directory reader would take for a file or
// directory: an 8.3 name of legal characters, no unknown attribute bits and a
// first cluster inside the data area.
bool LooksLikeDirectoryEntry(std::size_t at) {
  auto legal = [](std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           std::string("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string::npos;
  };
  std::uint8_t first = ByteAt(at);
  if (first == 0x00 || first == 0xE5 || first == ' ') return false;
  for (std::size_t i = 0; i < 11; ++i) {
    if (!legal(ByteAt(at + i))) return false;
  }
  if ((ByteAt(at + 11) & 0xC0) != 0) return false;
  unsigned cluster = Word16(at + 26);
  return cluster >= 2 && cluster <= 2848;
}

TEST(SampleDisk, FileSystemIsWiped) {
  ASSERT_EQ(Image().size(), kDiskBytes);
  // Sectors 1-18 held the two FAT copies, 19-32 the root directory.
  for (std::size_t at = 1 * kSector; at < 33 * kSector; at += 32) {
    EXPECT_FALSE(LooksLikeDirectoryEntry(at)) << "a directory entry at byte " << at;
  }
  for (std::size_t fat : {1 * kSector, 10 * kSector}) {
    bool intact = ByteAt(fat) == 0xF0 && ByteAt(fat + 1) == 0xFF && ByteAt(fat + 2) == 0xFF;
    EXPECT_FALSE(intact) << "a FAT still begins at byte " << fat;
  }
}

struct Block {
  std::uint64_t pos;
  std::uint64_t size;
  char status;
};

// The block lines of a ddrescue mapfile (after the comments and the status
// line). Fails the test on a line that is neither.
std::vector<Block> ParseMapfile(const std::string& text) {
  std::vector<Block> blocks;
  std::istringstream lines(text);
  std::string line;
  bool statusSeen = false;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string a, b, c, extra;
    fields >> a >> b >> c;
    EXPECT_FALSE(fields.fail()) << "short line: " << line;
    EXPECT_FALSE(fields >> extra) << "long line: " << line;
    if (!statusSeen) {  // current_pos current_status current_pass
      statusSeen = true;
      continue;
    }
    EXPECT_EQ(a.rfind("0x", 0), 0u) << line;
    EXPECT_EQ(b.rfind("0x", 0), 0u) << line;
    EXPECT_EQ(c.size(), 1u) << line;
    blocks.push_back({std::stoull(a, nullptr, 16), std::stoull(b, nullptr, 16), c[0]});
  }
  EXPECT_TRUE(statusSeen);
  return blocks;
}

TEST(SampleDisk, MapfileCoversTheDiskAndMarksBadSectors) {
  std::string text = ReadWholeFile(kSamples + "/damaged-disk.map");
  EXPECT_EQ(text.rfind("# Mapfile.", 0), 0u);
  std::vector<Block> blocks = ParseMapfile(text);
  ASSERT_FALSE(blocks.empty());
  std::uint64_t next = 0;
  int bad = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    EXPECT_EQ(b.pos, next) << "gap or overlap at block " << i;
    EXPECT_GT(b.size, 0u);
    EXPECT_EQ(b.size % kSector, 0u) << "block " << i << " is not whole sectors";
    EXPECT_TRUE(b.status == '+' || b.status == '-') << "status " << b.status;
    if (i > 0) {
      EXPECT_NE(b.status, blocks[i - 1].status) << "unmerged blocks at " << i;
    }
    if (b.status == '-') {
      ++bad;
      // ddrescue never wrote these sectors of the image, so they are zeros.
      ASSERT_LE(b.pos + b.size, Image().size());
      EXPECT_TRUE(std::all_of(Image().begin() + static_cast<std::ptrdiff_t>(b.pos),
                              Image().begin() + static_cast<std::ptrdiff_t>(b.pos + b.size),
                              [](char c) { return c == 0; }))
          << "bad block at " << b.pos << " holds data";
    }
    next = b.pos + b.size;
  }
  EXPECT_EQ(next, kDiskBytes);
  EXPECT_GT(bad, 0);
}

TEST(SampleDisk, DocumentsSurviveInTheSectors) {
  // Each document as its bytes lie on the disk: Windows-1252 punctuation
  // (0x91-0x97) and CR LF in some, plain LF in others.
  struct Passage {
    const char* document;
    std::string bytes;
  };
  const Passage passages[] = {
      {"Gettysburg Address", "we can not dedicate\x97we can not consecrate\x97we can not hallow"},
      {"Gettysburg Address", "created equal.\r\n\r\nNow we are engaged"},
      {"Declaration", "of America,\r\n\r\nWhen in the Course of human events"},
      {"Constitution", "in Order to form a more perfect Union,\nestablish Justice"},
      {"minutes", "\x93" "at the same rent as 1989, which is to say a tin of biscuits.\x94"},
      {"minutes", "\x95 The replacement key for the equipment cupboard"},
      {"letter", "the one everybody calls \x91the cut\x92"},
      {"BASIC program", "CONST LOGFILE = \"CONTACTS.DAT\"\r\n"},
      {"garden log", "Found the trowel I lost in October"},
      {"garden log", "Lifted the first Home Guard"},
  };
  for (const Passage& p : passages) {
    EXPECT_NE(Image().find(p.bytes), std::string::npos) << p.document << ": " << p.bytes;
  }
}

TEST(SampleDisk, FragmentedLogLiesOutOfFileOrder) {
  // The garden log's June entries were appended into clusters freed before
  // its March entries: in disk order the later text comes first.
  std::size_t january = Image().find("Sun 12 January");
  std::size_t june = Image().find("Sat 14 June");
  ASSERT_NE(january, std::string::npos);
  ASSERT_NE(june, std::string::npos);
  EXPECT_LT(june, january);
}

TEST(SampleDisk, CommittedFilesMatchTheGenerator) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string command = std::string("\"") + SCRIVLET_MAKE_SAMPLE_DISK_PATH + "\" \"" + kSamples +
                              "/texts\" \"" + (dir / "disk.img") + "\" \"" + (dir / "disk.map") + "\" > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const char* stale =
      " is stale: rerun make-sample-disk samples/texts samples/damaged-disk.img "
      "samples/damaged-disk.map";
  EXPECT_TRUE(ReadWholeFile(dir / "disk.img") == Image()) << "damaged-disk.img" << stale;
  EXPECT_EQ(ReadWholeFile(dir / "disk.map"), ReadWholeFile(kSamples + "/damaged-disk.map"))
      << "damaged-disk.map" << stale;
}

}  // namespace
