/*
 * Runs the Windows CheckFileWritable on real files in a temporary directory and on the null
 * device. Refusals are matched by a phrase of the message, and the directory's entries and the
 * letter's text are compared afterwards to show that the check left no trace.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/path.h"
#include "platform/writable_path.h"
#include "testing/temp_dir.h"

namespace {

TEST(WritablePathWin32, FindsWhatWouldStopAWriteAndChangesNothing) {
  ScopedTempDir dir;
  WriteWholeFile(dir / "letter.txt", "Dear Anna,");
  std::filesystem::create_directory(PathFromUtf8(dir / "folder"));
  // The 300-character name is refused by the length test (300 > 255) before any file is opened.
  // The missing folder gives ERROR_PATH_NOT_FOUND, not ERROR_FILE_NOT_FOUND, so no file is created
  // for it. NUL opens but is not a disk file, so the check ends before asking for free space.
  const struct {
    const char* name;
    std::string path;
    bool writable;
    const char* says;  // part of the error
  } cases[] = {
      {"a new file", dir / "new.txt", true, ""},
      {"a new file with a name beyond any code page", dir / "\xCF\x80 \xE2\x82\xAC.txt", true, ""},
      {"an existing file", dir / "letter.txt", true, ""},
      {"a name too long", dir / std::string(300, 'n'), false, "too long"},
      {"a folder that does not exist", dir / "missing\\new.txt", false, "does not exist"},
      {"a folder", dir / "folder", false, "is a folder"},
      {"the null device", "NUL", true, ""},
      {"nothing", "", false, "No file was named"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(CheckFileWritable(c.path, &error), c.writable) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // Nothing was left behind or changed.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "letter.txt"}));
  EXPECT_EQ(ReadWholeFile(dir / "letter.txt"), "Dear Anna,");
}

TEST(WritablePathWin32, AReadOnlyFileIsRefused) {
  ScopedTempDir dir;
  WriteWholeFile(dir / "kept.txt", "keep");
  // On Windows, removing the write permission sets the read-only attribute, which the check looks
  // at before it opens the file.
  std::filesystem::permissions(PathFromUtf8(dir / "kept.txt"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  std::string error;
  EXPECT_FALSE(CheckFileWritable(dir / "kept.txt", &error));
  EXPECT_NE(error.find("may not write"), std::string::npos) << error;
  // Windows' DeleteFile refuses a read-only file, so the attribute is taken off again before the
  // directory goes out of scope.
  std::filesystem::permissions(PathFromUtf8(dir / "kept.txt"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

}  // namespace
