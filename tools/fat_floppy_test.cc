// FatFloppy's disks read back as a DOS reader reads them. The oracle is the
// FAT12 layout itself: entry n of a FAT is the 16-bit little-endian word at
// byte n * 3 / 2, its low twelve bits when n is even, its high twelve when
// n is odd. The sample disk's own test cannot show these: its FATs are wiped.
#include "tools/fat_floppy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = FatFloppy::Bytes;

constexpr std::size_t kSector = 512;
constexpr std::size_t kFatCopies[] = {1 * kSector, 10 * kSector};  // bytes where each copy starts
constexpr std::size_t kRoot = 19 * kSector;

unsigned Word16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t Word32(const Bytes& b, std::size_t at) { return Word16(b, at) | std::uint32_t{Word16(b, at + 2)} << 16; }

unsigned FatEntry(const Bytes& image, std::size_t fat, unsigned n) {
  const unsigned word = Word16(image, fat + n * 3 / 2);
  return n % 2 == 0 ? word & 0xFFF : word >> 4;
}

// The first byte of cluster `cluster`'s sector (clusters start at 2, in sector 33).
std::uint8_t FirstByteOfCluster(const Bytes& image, unsigned cluster) { return image[(33 + cluster - 2) * kSector]; }

Bytes Filled(std::size_t n, char c) { return Bytes(n, static_cast<std::uint8_t>(c)); }

const DosStamp kStamp{1995, 10, 20, 18, 5};

TEST(FatFloppyTest, AFreshDiskHoldsTheMediaEntriesAndTheLabelOnly) {
  const Bytes image = FatFloppy().Image();
  ASSERT_EQ(image.size(), 1474560u);
  for (std::size_t fat : kFatCopies) {
    EXPECT_EQ(FatEntry(image, fat, 0), 0xFF0u);  // the media descriptor
    EXPECT_EQ(FatEntry(image, fat, 1), 0xFFFu);
    for (unsigned n = 2; n <= 2848; ++n) ASSERT_EQ(FatEntry(image, fat, n), 0u) << "cluster " << n;
  }
  EXPECT_EQ(std::string(image.begin() + kRoot, image.begin() + kRoot + 11), "HARBOURSIDE");
  EXPECT_EQ(image[kRoot + 11], 0x08);  // a volume label
  EXPECT_EQ(image[kRoot + 32], 0x00) << "the directory ends after the label";
}

// A file deleted, and another grown into its freed clusters: every chain,
// read from both FAT copies, holds the file's clusters in file order, and
// cluster numbers above 255 need the high bits of both kinds of entry.
TEST(FatFloppyTest, ChainsReadBackFromBothFatCopies) {
  FatFloppy disk;
  disk.Create("OLD.BIN", Filled(2 * kSector, 'o'), kStamp);        // clusters 2-3
  disk.Create("LOG.TXT", Filled(kSector, 'l'), kStamp);            // cluster 4
  disk.Create("BIG.DAT", Filled(300 * kSector + 1, 'b'), kStamp);  // clusters 5-305
  disk.Remove("OLD.BIN");
  disk.Append("LOG.TXT", Filled(3 * kSector, 'm'), kStamp);  // clusters 2, 3, then 306
  EXPECT_EQ(disk.Clusters("LOG.TXT"), (std::vector<std::uint16_t>{4, 2, 3, 306}));

  const Bytes image = disk.Image();
  for (std::size_t fat : kFatCopies) {
    SCOPED_TRACE(fat == kFatCopies[0] ? "first FAT" : "second FAT");
    EXPECT_EQ(FatEntry(image, fat, 4), 2u);
    EXPECT_EQ(FatEntry(image, fat, 2), 3u);
    EXPECT_EQ(FatEntry(image, fat, 3), 306u);
    EXPECT_EQ(FatEntry(image, fat, 306), 0xFFFu);
    for (unsigned c = 5; c < 305; ++c) ASSERT_EQ(FatEntry(image, fat, c), c + 1) << "cluster " << c;
    EXPECT_EQ(FatEntry(image, fat, 305), 0xFFFu);
    EXPECT_EQ(FatEntry(image, fat, 307), 0u);
  }
  EXPECT_EQ(FirstByteOfCluster(image, 4), 'l');
  EXPECT_EQ(FirstByteOfCluster(image, 2), 'm');
  EXPECT_EQ(FirstByteOfCluster(image, 306), 'm');
  EXPECT_EQ(FirstByteOfCluster(image, 305), 'b');
  EXPECT_EQ(image[(33 + 305 - 2) * kSector + 1], 0) << "BIG.DAT ends with the first byte of its last cluster";
}

TEST(FatFloppyTest, AFullDiskChainsItsLastClusterAndRefusesMore) {
  FatFloppy disk;
  disk.Create("ALL.DAT", Filled(2847 * kSector, 'a'), kStamp);  // clusters 2-2848
  const Bytes image = disk.Image();
  EXPECT_EQ(FatEntry(image, kFatCopies[0], 2847), 2848u);
  EXPECT_EQ(FatEntry(image, kFatCopies[0], 2848), 0xFFFu);
  EXPECT_EQ(image.back(), 'a');
  EXPECT_THROW(disk.Append("ALL.DAT", Filled(1, 'a'), kStamp), std::runtime_error);
}

TEST(FatFloppyTest, DirectoryEntriesHoldNameStampClusterAndSize) {
  FatFloppy disk;
  disk.Create("LETTER.TXT", Filled(700, 'x'), {1995, 11, 2, 21, 40});
  disk.Create("README", Filled(1, 'r'), kStamp);
  disk.Remove("README");
  const Bytes image = disk.Image();

  const std::size_t letter = kRoot + 32;
  EXPECT_EQ(std::string(image.begin() + letter, image.begin() + letter + 11), "LETTER  TXT");
  EXPECT_EQ(image[letter + 11], 0x20);                 // archive
  EXPECT_EQ(Word16(image, letter + 22), 0xAD00u);      // 21:40 = 21 << 11 | 40 << 5
  EXPECT_EQ(Word16(image, letter + 24), 0x1F62u);      // 2 Nov 1995 = 15 << 9 | 11 << 5 | 2
  EXPECT_EQ(Word16(image, letter + 26), 2u);           // first cluster
  EXPECT_EQ(Word32(image, letter + 28), 700u);         // size in bytes

  const std::size_t readme = kRoot + 64;
  EXPECT_EQ(image[readme], 0xE5) << "a deleted entry";
  EXPECT_EQ(std::string(image.begin() + readme + 1, image.begin() + readme + 11), "EADME     ");
  EXPECT_EQ(Word16(image, readme + 26), 4u);  // still names its old first cluster
  EXPECT_EQ(FatEntry(image, kFatCopies[0], 4), 0u) << "whose chain is freed";
  EXPECT_EQ(FirstByteOfCluster(image, 4), 'r') << "and whose data stays";
}

TEST(FatFloppyTest, BadNamesAndMissingFilesAreRefused) {
  FatFloppy disk;
  for (const char* name : {"TOOLONGNAME.TXT", "FILE.TEXT", ".TXT", ""}) {
    EXPECT_THROW(disk.Create(name, Filled(1, 'x'), kStamp), std::runtime_error) << name;
  }
  EXPECT_THROW(disk.Append("NONE.TXT", Filled(1, 'x'), kStamp), std::runtime_error);
  disk.Create("GONE.TXT", Filled(1, 'x'), kStamp);
  disk.Remove("GONE.TXT");
  EXPECT_THROW(disk.Remove("GONE.TXT"), std::runtime_error);
  EXPECT_THROW(disk.Clusters("GONE.TXT"), std::runtime_error);
}

}  // namespace
