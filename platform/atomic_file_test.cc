/*
 * Runs ReplaceFileAtomically over a table of cases, each putting something different (or nothing)
 * at the same path, then checks the result, the file type left there, the contents or the error
 * text, and that the folder holds no extra entry. One temporary folder serves all the cases, so
 * the loop clears both paths before each of them.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "testing/temp_dir.h"

namespace {

bool Rename(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

// What is at the path decides: a plain file (or nothing) is replaced whole;
// anything else stays as it was, and the call says why.
TEST(ReplaceFileAtomically, ReplacesPlainFilesAndNothingElse) {
  ScopedTempDir dir;
  const std::string path = dir / "target";
  const std::string fifo = dir / "fifo";
  const struct {
    const char* what;
    std::function<void()> make;
    bool replaced;
    std::filesystem::file_type after;  // of `path`, links followed
  } cases[] = {
      {"nothing", [] {}, true, std::filesystem::file_type::regular},
      {"a plain file", [&] { WriteWholeFile(path, "old"); }, true, std::filesystem::file_type::regular},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, false, std::filesystem::file_type::fifo},
      {"a link to a FIFO",
       [&] {
         ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         ASSERT_EQ(::symlink(fifo.c_str(), path.c_str()), 0);
       },
       false, std::filesystem::file_type::fifo},
      {"a folder", [&] { std::filesystem::create_directory(path); }, false, std::filesystem::file_type::directory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing a link leaves what it points to, so the FIFO behind the link is removed on its own.
    std::filesystem::remove_all(path);
    std::filesystem::remove_all(fifo);
    c.make();
    std::string error;
    EXPECT_EQ(ReplaceFileAtomically(path, "new", Rename, &error), c.replaced) << error;
    EXPECT_EQ(std::filesystem::status(path).type(), c.after);
    if (c.replaced) {
      EXPECT_EQ(ReadWholeFile(path), "new");
    } else {
      EXPECT_EQ(error, "it is not a plain file");
    }
    // The target is one entry; the link case adds the FIFO it points to, which makes two.
    EXPECT_EQ(dir.Entries().size(), std::filesystem::exists(fifo) ? 2u : 1u) << "no temporary file is left";
  }
}

}  // namespace
