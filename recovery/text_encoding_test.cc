/*
 * Checks that names and encodings map one to one, and pins the order and spelling of the joined
 * list.
 */
#include "recovery/text_encoding.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(TextEncodingTest, EachEncodingHasOneName) {
  const std::vector<TextEncoding> all = AllTextEncodings();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front(), TextEncoding::Bytes()) << "the default comes first";
  EXPECT_EQ(all.back(), TextEncoding::Auto());
  std::set<std::string> names;
  for (const TextEncoding& encoding : all) {
    const std::string name = TextEncodingName(encoding);
    // insert gives false for a name already in the set, so two encodings sharing a name fail here.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(TextEncodingByName(name), encoding) << name;
  }
  // The 2 are bytes and auto, which have no code page.
  EXPECT_EQ(names.size(), kCodePageCount + 2);
  EXPECT_EQ(TextEncodingNames(), "bytes, cp437, cp850, cp1252, macroman, iso8859-1, iso8859-15, auto");
  for (const char* unknown : {"", "AUTO", "Bytes", "utf-8", "cp1252 "}) {
    EXPECT_EQ(TextEncodingByName(unknown), std::nullopt) << unknown;
  }
}

}  // namespace
