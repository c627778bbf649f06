/*
 * Exercises the file functions on real files, with a ScopedTempDir in each test: what a path
 * names, positioned reads, failed opens and moves. The names in kNames run through several tests,
 * so that a conversion damaging non-ASCII text shows as a file that is not found or is named
 * differently. The last test checks the path helpers by themselves on the same names.
 */
#include "platform/system/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/system/path.h"
#include "testing/temp_dir.h"

namespace {

// Names the user may give: spaces, accents, symbols beyond any 8-bit code
// page, in UTF-8.
const std::string kNames[] = {"plain.img", "with space.img", "caf\xC3\xA9.img", "\xCF\x80-\xE2\x82\xAC.img"};

TEST(FileTest, DescribesWhatAPathNames) {
  ScopedTempDir dir;
  for (const std::string& name : kNames) {
    WriteWholeFile(dir / name, std::string(1234, 'x'));
    FileInfo info;
    std::string reason;
    ASSERT_TRUE(DescribePath(dir / name, info, &reason)) << name << ": " << reason;
    EXPECT_EQ(info.kind, FileKind::kRegular) << name;
    EXPECT_EQ(info.size, 1234u) << name;
  }
  FileInfo info;
  ASSERT_TRUE(DescribePath(dir.path(), info));
  EXPECT_EQ(info.kind, FileKind::kDirectory);
  EXPECT_EQ(info.size, 0u);

  std::string reason;
  bool missing = false;
  EXPECT_FALSE(DescribePath(dir / "none", info, &reason, &missing));
  EXPECT_TRUE(missing);
  EXPECT_FALSE(reason.empty());
  // The / binds before the +, so this is the full path of none with /below added as text.
  EXPECT_FALSE(DescribePath(dir / "none" + "/below", info, &reason, &missing));
  EXPECT_TRUE(missing) << "a path through a folder that is not there";
}

TEST(FileTest, ReadsAtOffsetsUpToTheEnd) {
  ScopedTempDir dir;
  std::string bytes;
  // As 7 is odd, the values repeat only after 256 bytes, so a read from a slightly wrong offset
  // returns different bytes.
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7);
  for (const std::string& name : kNames) {
    WriteWholeFile(dir / name, bytes);
    ReadOnlyFile file;
    std::string reason;
    ASSERT_TRUE(file.Open(dir / name, &reason)) << name << ": " << reason;
    FileInfo info;
    ASSERT_TRUE(file.Describe(info));
    EXPECT_EQ(info.kind, FileKind::kRegular);
    EXPECT_EQ(info.size, bytes.size());

    std::vector<char> buffer(512);
    EXPECT_EQ(file.ReadAt(buffer.data(), 512, 1000), 512);
    EXPECT_EQ(std::string(buffer.data(), 512), bytes.substr(1000, 512));
    // Of the 3000 bytes, 200 remain after offset 2800.
    EXPECT_EQ(file.ReadAt(buffer.data(), 512, 2800), 200) << "the file ends first";
    EXPECT_EQ(std::string(buffer.data(), 200), bytes.substr(2800));
    EXPECT_EQ(file.ReadAt(buffer.data(), 512, 5000), 0) << "past the end";
    // 2488 + 512 is exactly 3000, so this read just fits; starting one byte later leaves only 511.
    EXPECT_TRUE(file.ReadFullyAt(buffer.data(), 512, 2488));
    EXPECT_FALSE(file.ReadFullyAt(buffer.data(), 512, 2489));
  }
}

// Depends on open accepting a folder with O_RDONLY on POSIX, and on FILE_FLAG_BACKUP_SEMANTICS on
// Windows.
TEST(FileTest, OpensAFolderToDescribeIt) {
  ScopedTempDir dir;
  ReadOnlyFile file;
  ASSERT_TRUE(file.Open(dir.path()));
  FileInfo info;
  ASSERT_TRUE(file.Describe(info));
  EXPECT_EQ(info.kind, FileKind::kDirectory);
}

TEST(FileTest, SaysWhyItCannotOpen) {
  ScopedTempDir dir;
  ReadOnlyFile file;
  std::string reason;
  EXPECT_FALSE(file.Open(dir / "none", &reason));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(reason, MissingFileReason(dir / "none"));
  EXPECT_EQ(CannotOpenMessage("a.img", reason), "cannot open 'a.img': " + reason);
}

TEST(FileTest, MovesAndCloses) {
  ScopedTempDir dir;
  WriteWholeFile(dir / "a", std::string("abc"));
  ReadOnlyFile first;
  ASSERT_TRUE(first.Open(dir / "a"));
  ReadOnlyFile second = std::move(first);
  // The move must leave first closed, or both destructors would close the same handle.
  EXPECT_FALSE(first.IsOpen());
  char c = 0;
  EXPECT_EQ(second.ReadAt(&c, 1, 2), 1);
  EXPECT_EQ(c, 'c');
  second.Close();
  EXPECT_FALSE(second.IsOpen());
}

TEST(PathTest, Utf8NamesCrossToTheFileSystemUnchanged) {
  ScopedTempDir dir;
  for (const std::string& name : kNames) {
    WriteWholeFile(dir / name, std::string("x"));
    EXPECT_TRUE(std::filesystem::is_regular_file(PathFromUtf8(dir / name))) << name;
    EXPECT_EQ(Utf8Path(PathFromUtf8(dir / name).filename()), name);
  }
  std::vector<std::string> expected(std::begin(kNames), std::end(kNames));
  // kNames is not in byte order, and the vectors are compared element by element, so the expected
  // names are sorted first.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.Entries(), expected);
}

}  // namespace
