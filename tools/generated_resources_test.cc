// The committed animation clip and icon are what make-clip and make-icon
// make today, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/temp_dir.h"

namespace {

TEST(GeneratedResources, CommittedFilesMatchTheGenerators) {
  struct Resource {
    const char* generator;
    const char* file;  // in res/
  };
  const Resource resources[] = {
      {SCRIVLET_MAKE_CLIP_PATH, "scan.avi"},
      {SCRIVLET_MAKE_ICON_PATH, "scrivlet.ico"},
  };
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  for (const Resource& r : resources) {
    SCOPED_TRACE(r.file);
    const std::string made = dir / r.file;
    const std::string command = std::string("\"") + r.generator + "\" \"" + made + "\" > /dev/null";
    // A generator that fails ends the test here, while a file that differs below still lets the
    // next one be checked.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string committed = ReadWholeFile(std::string(SCRIVLET_SOURCE_DIR) + "/res/" + r.file);
    // Keeps an empty committed file from passing against an equally empty generated one.
    ASSERT_FALSE(committed.empty());
    // Compared inside EXPECT_TRUE so that a mismatch prints the message and not two binary files.
    EXPECT_TRUE(ReadWholeFile(made) == committed)
        << "res/" << r.file << " is not what " << r.generator << " makes: regenerate it, or find what changed";
  }
}

}  // namespace
