/*
 * Checks the answer for a missing path, for small files written to a temporary folder, and for a
 * FIFO.
 */
#include "recovery/existing_output.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "recovery/word_filter.h"
#include "testing/temp_dir.h"

namespace {

TEST(ExistingOutput, OnlyAnEarlierResultOrNothingIsReplacedUnasked) {
  ScopedTempDir dir;
  const std::string banner(kBanner, kBannerLength);
  const struct {
    const char* name;
    bool exists;
    std::string content;
    bool mayReplace;
  } cases[] = {
      {"absent", false, "", true},
      {"empty", true, "", true},
      {"an earlier result", true, banner + "words", true},
      {"a letter", true, "Dear Anna,\r\n", false},
      {"the banner's first line cut short", true, "-= Scriv", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    // The absent case leaves its path uncreated, so DescribePath finds nothing there.
    if (c.exists) WriteWholeFile(path, c.content);
    EXPECT_EQ(MayReplaceUnasked(path), c.mayReplace);
  }
  // A pipe is written as a stream, never replaced.
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // No writer holds the FIFO, so a plain blocking open for reading would wait; the kind check
  // answers before any open.
  EXPECT_TRUE(MayReplaceUnasked(fifo));
}

}  // namespace
