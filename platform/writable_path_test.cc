/*
 * Runs CheckFileWritable on real paths: files and folders in a temporary directory, a device, and
 * the /proc file system. Each refusal is checked by its result and, where the cause is certain, by
 * a phrase of the message; the directory is then compared with its starting state, because the
 * check creates and removes a file for a new name.
 */
#include "platform/writable_path.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/temp_dir.h"

namespace {

TEST(WritablePath, FindsWhatWouldStopAWriteAndChangesNothing) {
  ScopedTempDir dir;
  WriteWholeFile(dir / "letter.txt", "Dear Anna,");
  std::filesystem::create_directory(dir / "folder");
  // The 300-byte name exceeds the 255 bytes Linux file systems commonly allow for one name, so the
  // check fails at stat, before it tries to create anything.
  const struct {
    const char* name;
    std::string path;
    bool writable;
    const char* says;  // part of the error
  } cases[] = {
      {"a new file", dir / "new.txt", true, ""},
      {"an existing file", dir / "letter.txt", true, ""},
      {"a name too long", dir / std::string(300, 'n'), false, "too long"},
      {"a folder that does not exist", dir / "missing/new.txt", false, "does not exist"},
      {"a folder", dir / "folder", false, "is a folder"},
      {"a device", "/dev/null", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so text left by an earlier refusal cannot satisfy the search.
    std::string error;
    EXPECT_EQ(CheckFileWritable(c.path, &error), c.writable) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // Nothing was left behind or changed.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "letter.txt"}));
  EXPECT_EQ(ReadWholeFile(dir / "letter.txt"), "Dear Anna,");
}

TEST(WritablePath, AReadOnlyFolderOrFileIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes where permissions forbid it";
  ScopedTempDir dir;
  std::filesystem::create_directory(dir / "locked");
  WriteWholeFile(dir / "kept.txt", "keep");
  ::chmod((dir / "locked").c_str(), 0555);
  ::chmod((dir / "kept.txt").c_str(), 0444);
  std::string error;
  EXPECT_FALSE(CheckFileWritable(dir / "locked/new.txt", &error));
  EXPECT_NE(error.find("may not write"), std::string::npos) << error;
  // The file exists, so this takes the other branch from the call above: stat succeeds and opening
  // for writing is what fails.
  EXPECT_FALSE(CheckFileWritable(dir / "kept.txt", &error));
  ::chmod((dir / "locked").c_str(), 0755);
}

TEST(WritablePath, AReadOnlyFileSystemIsRefused) {
  // /proc takes no new files, whoever asks.
  std::string error;
  EXPECT_FALSE(CheckFileWritable("/proc/scrivlet-output.txt", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
