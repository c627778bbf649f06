// Reads the disk of documents in the encodings of their time (made here by
// make-encoding-disk) with scrivlet-cli --encoding=auto, in one run, and
// checks that every document's words with accented letters come back as
// themselves: each stretch of text was read in its own code page.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

const std::string kDocuments = std::string(SCRIVLET_SOURCE_DIR) + "/tools/encoding_disk";

// The words of UTF-8 text, split at whitespace (the no-break space too).
std::vector<std::string> Words(const std::string& utf8) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const bool nbsp = utf8.compare(i, 2, "\xC2\xA0") == 0;
    if (utf8[i] == ' ' || utf8[i] == '\t' || utf8[i] == '\r' || utf8[i] == '\n' || nbsp) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (nbsp) ++i;
    } else {
      word.push_back(utf8[i]);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool Accented(const std::string& word) {
  for (char c : word) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

TEST(EncodingDisk, AutoReadsEachDocumentInItsOwnEncoding) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string make = std::string("\"") + SCRIVLET_MAKE_ENCODING_DISK_PATH + "\" \"" + kDocuments + "\" \"" +
                           (dir / "disk.img") + "\" \"" + (dir / "disk.manifest") + "\"";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  const std::string read = std::string("\"") + SCRIVLET_CLI_PATH + "\" --quiet --encoding=auto \"" +
                           (dir / "disk.img") + "\" \"" + (dir / "out.txt") + "\"";
  ASSERT_EQ(std::system(read.c_str()), 0) << read;
  std::map<std::string, int> found;
  for (const std::string& w : Words(ReadWholeFile(dir / "out.txt"))) ++found[w];

  // The documents written from UTF-8 originals (all but the Word file and
  // the random bytes), and every accented word they hold between them.
  std::map<std::string, std::vector<std::string>> accented;
  std::map<std::string, int> wanted;
  std::istringstream manifest(ReadWholeFile(dir / "disk.manifest"));
  for (std::string name, encoding, first, count; manifest >> name >> encoding >> first >> count;) {
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0) continue;
    for (const std::string& w : Words(ReadWholeFile(kDocuments + "/" + name))) {
      if (!Accented(w)) continue;
      accented[name].push_back(w);
      ++wanted[w];
    }
  }
  ASSERT_GE(accented.size(), 9u);
  for (const auto& [name, words] : accented) {
    // A word counts for the document only as often as the output holds it
    // beyond what the other documents want of it.
    std::map<std::string, int> own;
    for (const std::string& w : words) ++own[w];
    int back = 0;
    for (const auto& [w, n] : own) back += std::max(0, std::min(n, found[w] - (wanted[w] - n)));
    EXPECT_GE(back, static_cast<int>(words.size()) * 95 / 100)
        << name << ": " << back << " of " << words.size() << " accented words";
  }
}

}  // namespace
