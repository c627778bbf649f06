// Runs the scrivlet-cli program end to end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "testing/temp_dir.h"

namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    dir_ = tmp_.path();
    image_ = dir_ + "/disk.img";
    std::string disk(1474560, '\0');
    const std::string text = "Dear diary,\r\nthe floppy \x93survived\x94 \x01garbage\x02 again.\r\n";
    for (std::size_t at = 0; at + text.size() < disk.size(); at += 4096) disk.replace(at, text.size(), text);
    WriteWholeFile(image_, disk);
  }

  Result Run(const std::string& args) {
    Result r;
    std::string cmd = std::string(SCRIVLET_CLI_PATH) + " " + args + " >" + dir_ + "/stdout 2>" + dir_ + "/stderr";
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadWholeFile(dir_ + "/stdout");
    r.err = ReadWholeFile(dir_ + "/stderr");
    return r;
  }

  ScopedTempDir tmp_;
  std::string dir_, image_;
};

TEST_F(CliTest, RecoversAnImageAndPrintsTheSummary) {
  Result r = Run("--quiet " + image_ + " " + dir_ + "/out.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Finished scanning disk. Results:\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" words recovered\n"), std::string::npos);
  EXPECT_EQ(r.err, "");
  std::string out = ReadWholeFile(dir_ + "/out.txt");
  EXPECT_EQ(out.rfind("-= Scrivlet =-\rThis version is BETA, so there may be some bugs\r", 0), 0u);
  EXPECT_NE(out.find("Dear diary,\r\nthe floppy \x93survived\x94  again.\r\n"), std::string::npos);
}

TEST_F(CliTest, LabelsAndPresetsReachTheFilter) {
  Result r = Run("--quiet --label-sectors --preset=code " + image_ + " " + dir_ + "/out.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string out = ReadWholeFile(dir_ + "/out.txt");
  // Track 0 begins with an accepted word and carries no label; on head 1 the
  // first text follows zero bytes, in sector 6.
  EXPECT_EQ(out.find("\rHead: 0 Cylinder: 0 "), std::string::npos);
  EXPECT_NE(out.find("\rHead: 1 Cylinder: 0 Sector: 6\r "), std::string::npos);
  EXPECT_EQ(out.find("\x93"), std::string::npos) << "the code preset does not accept curly quotes";
}

TEST_F(CliTest, ExitStatusesTellWhatWentWrong) {
  struct Case {
    std::string args;
    int status;
    std::string stderrHas;
  };
  const Case cases[] = {
      {"--max-word-length=101 " + image_ + " o.txt", 1, "scrivlet-cli: --max-word-length"},
      {"only-one-argument", 1, "scrivlet-cli: "},
      {dir_ + "/missing.img " + dir_ + "/o.txt", 2, "scrivlet-cli: cannot open '" + dir_ + "/missing.img'"},
      {dir_ + " " + dir_ + "/o.txt", 2, "scrivlet-cli: "},
      {"--mapfile=" + dir_ + "/missing.map " + image_ + " " + dir_ + "/o.txt", 2, "scrivlet-cli: "},
      {"--quiet " + image_ + " /dev/full", 3, "No space left on device"},
      {"--quiet " + image_ + " " + dir_ + "/no/such/dir/o.txt", 3, "No such file or directory"},
  };
  for (const Case& c : cases) {
    Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << c.args << "\n" << r.err;
  }
}

TEST_F(CliTest, OutputFailurePrintsTheSummaryFirst) {
  Result r = Run("--quiet " + image_ + " /dev/full");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out.rfind("Finished scanning disk. Results:\n", 0), 0u) << r.out;
}

TEST_F(CliTest, RefusesToWriteOntoTheSource) {
  std::string before = ReadWholeFile(image_);
  Result r = Run("--quiet " + image_ + " " + image_);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("disk being recovered"), std::string::npos) << r.err;
  EXPECT_TRUE(ReadWholeFile(image_) == before);
}

TEST_F(CliTest, HelpAndVersion) {
  Result help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: scrivlet-cli [OPTION]... SOURCE OUTPUT\n", 0), 0u);
  Result version = Run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("0.91"), std::string::npos);
}

TEST_F(CliTest, TheBundledSampleDiskRecovers) {
  std::string sample = std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-disk";
  Result r = Run("--quiet --mapfile=" + sample + ".map " + sample + ".img " + dir_ + "/sample.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text = ReadWholeFile(dir_ + "/sample.txt");
  EXPECT_GT(text.size(), 10000u);
  EXPECT_NE(text.find("Four score and seven years ago"), std::string::npos);
  EXPECT_NE(text.find("We the People of the United States"), std::string::npos);
}

}  // namespace
