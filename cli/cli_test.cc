// Runs the scrivlet-cli program end to end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "settings/version.h"
#include "testing/reg_export.h"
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

  // Runs scrivlet-cli with `args`, and `env` ("NAME=value ...") in its environment.
  Result Run(const std::string& args, const std::string& env = "") {
    Result r;
    std::string cmd = (env.empty() ? "" : env + " ") + std::string(SCRIVLET_CLI_PATH) + " " + args + " >" + dir_ +
                      "/stdout 2>" + dir_ + "/stderr";
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadWholeFile(dir_ + "/stdout");
    r.err = ReadWholeFile(dir_ + "/stderr");
    return r;
  }

  ScopedTempDir tmp_;
  std::string dir_, image_;
};

// The disk holds 360 copies of the line, one at the start of every eighth
// sector, and zero bytes (which are not text) everywhere else. In each copy
// the nine whitespace bytes end nine words: "diary,", "the", "floppy",
// "\x93survived\x94" and "again." are recovered; the empty words after "\r"
// and the ones cut by a byte that is not text ("Dear" after the zeros before
// it, "garbage") are ignored. Only the first "Dear", at the very start of the
// disk, has no zeros before it. The bytes counted are each word's bytes since
// its last non-text byte, plus its whitespace byte: 44 a copy.
TEST_F(CliTest, RecoversAnImageAndPrintsTheSummary) {
  Result r = Run("--quiet " + image_ + " " + dir_ + "/out.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Finished scanning disk. Results:\n"
            "15840 bytes recovered\n"     // 360 x 44
            "1801 words recovered\n"      // 360 x 5 + the first "Dear"
            "3240 spaces recovered\n"     // 360 x 9
            "1439 words ignored\n");      // 360 x 4 - the first "Dear"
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

// --encoding reaches the scan: CP850 letters, a UTF-16 run split across two
// sectors of a track and a WordStar line come out as UTF-8, and the text in
// the disk's very last sector, held back to read ahead, is written too.
TEST_F(CliTest, EncodingReadsTheDiskAsText) {
  std::string disk(1474560, '\0');
  auto put = [&](std::size_t at, const std::string& bytes) { disk.replace(at, bytes.size(), bytes); };
  put(100 * 512, "\r\nStra\xe1" "e \x82t\x82 ");
  const std::string wide("\r\0b\0r\0e\0i\0t\0 \0w\0o\0r\0d\0s\0 \0", 26);
  put(201 * 512 - 9, wide);  // "br|eit" across sectors 3 and 4 of track 11
  put(300 * 512, "\r\nSof\xf4 \xa0wor\xe4\x8d\nen\xe4\r\n");
  put(2879 * 512 + 500, "\r\nthe en\xe4 ");  // head 1, cylinder 79, sector 17: the scan's last
  WriteWholeFile(image_, disk);

  Result r = Run("--quiet --encoding=cp850 " + image_ + " " + dir_ + "/out.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string out = ReadWholeFile(dir_ + "/out.txt");
  EXPECT_NE(out.find("\r\nStraße été "), std::string::npos) << out;
  EXPECT_NE(out.find("\rbreit words "), std::string::npos) << out;
  EXPECT_NE(out.find("\r\nSoft  word\r\nend\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\nthe en\xc3\xb5 "), std::string::npos) << out;  // õ in CP850: no soft return follows

  // The bytes filter, the default, keeps none of them.
  r = Run("--quiet " + image_ + " " + dir_ + "/bytes.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string bytes = ReadWholeFile(dir_ + "/bytes.txt");
  EXPECT_EQ(bytes.find("Stra"), std::string::npos);
  EXPECT_EQ(bytes.find("breit"), std::string::npos);
  EXPECT_EQ(bytes.find("Soft"), std::string::npos);
}

TEST_F(CliTest, ExitStatusesTellWhatWentWrong) {
  const std::string fifo = dir_ + "/pipe";  // no image: reading it must neither hang nor pass
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string args;
    int status;
    std::string stderrHas;
  };
  const Case cases[] = {
      {"--max-word-length=101 " + image_ + " o.txt", 1, "scrivlet-cli: --max-word-length"},
      {"--preset " + image_ + " o.txt", 1, "scrivlet-cli: --preset needs a value"},
      {"--mapfile= " + image_ + " o.txt", 1, "scrivlet-cli: --mapfile needs a file name"},
      {"only-one-argument", 1, "scrivlet-cli: "},
      {dir_ + "/missing.img " + dir_ + "/o.txt", 2, "scrivlet-cli: cannot open '" + dir_ + "/missing.img'"},
      {dir_ + " " + dir_ + "/o.txt", 2, "scrivlet-cli: "},
      {"/dev/null " + dir_ + "/o.txt", 2, "scrivlet-cli: '/dev/null' is neither a disk image nor a block device"},
      {fifo + " " + dir_ + "/o.txt", 2, "scrivlet-cli: '" + fifo + "' is neither a disk image nor a block device"},
      {"- " + dir_ + "/o.txt", 2, "scrivlet-cli: SOURCE '-': a disk cannot be read from standard input"},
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

// The first track is read whole, but its text is what cannot be written:
// the summary counts none of it.
TEST_F(CliTest, OutputFailurePrintsTheSummaryFirst) {
  Result r = Run("--quiet " + image_ + " /dev/full");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out.rfind("Scan stopped at cylinder 0, head 0.\n0 bytes recovered\n0 words recovered\n", 0), 0u)
      << r.out;
  EXPECT_EQ(r.err, "scrivlet-cli: The output file could not be written: write '/dev/full': No space left on device\n");
}

TEST_F(CliTest, RefusesToWriteOntoTheSource) {
  std::string before = ReadWholeFile(image_);
  Result r = Run("--quiet " + image_ + " " + image_);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("disk being recovered"), std::string::npos) << r.err;
  EXPECT_TRUE(ReadWholeFile(image_) == before);
}

// A 720 KB image whose every sector names its place: read in its own
// layout, the names come out head by head, cylinder by cylinder, in order.
TEST_F(CliTest, ImagesOfOtherFloppySizesAreReadInTheirOwnLayout) {
  const std::string image = dir_ + "/720k.img";
  std::string disk;
  std::string expected;
  for (int c = 0; c < 80; ++c) {
    for (int h = 0; h < 2; ++h) {
      for (int s = 0; s < 9; ++s) {
        std::string name = "h" + std::to_string(h) + "c" + std::to_string(c) + "s" + std::to_string(s) + " ";
        name.resize(512, ' ');
        disk += name;
      }
    }
  }
  for (int h = 0; h < 2; ++h) {
    for (int c = 0; c < 80; ++c) {
      for (int s = 0; s < 9; ++s) expected += "h" + std::to_string(h) + "c" + std::to_string(c) + "s" + std::to_string(s);
    }
  }
  WriteWholeFile(image, disk);
  Result r = Run("--quiet " + image + " " + dir_ + "/out.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "a PC floppy size needs no warning";
  auto words = [&] {
    std::string joined;
    for (char ch : ReadWholeFile(dir_ + "/out.txt").substr(63)) {
      if (ch != ' ') joined += ch;
    }
    return joined;
  };
  EXPECT_EQ(words(), expected);

  // Told it is a 40-cylinder disk of 18 sectors, it walks that layout: its
  // first track is both sides of the 720 KB disk's cylinder 0.
  r = Run("--quiet --geometry=40/2/18 " + image + " " + dir_ + "/out.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(words().substr(0, 18 * 6), "h0c0s0h0c0s1h0c0s2h0c0s3h0c0s4h0c0s5h0c0s6h0c0s7h0c0s8"
                                       "h1c0s0h1c0s1h1c0s2h1c0s3h1c0s4h1c0s5h1c0s6h1c0s7h1c0s8");
}

TEST_F(CliTest, AnImageOfNoFloppySizeIsReadAs144MbWithAWarning) {
  const std::string image = dir_ + "/odd.img";
  WriteWholeFile(image, std::string(1000000, 'a'));
  Result r = Run("--quiet " + image + " " + dir_ + "/out.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "scrivlet-cli: warning: '" + image +
                       "' holds 1000000 bytes, the size of no PC floppy: reading it as a 1.44 MB disk (80/2/18); "
                       "give its layout with --geometry=C/H/S\n");
}

// GNU ddrescuelog reads the mapfile of a scan: the sectors it lists as bad
// are those that failed, here the ones the input mapfile marks unrescued.
TEST_F(CliTest, TheScanMapfileIsReadByGnuDdrescuelog) {
  const std::string map = dir_ + "/in.map";
  WriteWholeFile(map, std::string("0 +\n0x0 0x600 +\n0x600 0x200 -\n0x800 0x167800 +\n"));
  Result r = Run("--quiet --mapfile=" + map + " --write-mapfile=" + dir_ + "/scan.map " + image_ + " " + dir_ +
                 "/out.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const int raw = std::system(("ddrescuelog -b512 -l- " + dir_ + "/scan.map >" + dir_ + "/bad 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadWholeFile(dir_ + "/bad");
  EXPECT_EQ(ReadWholeFile(dir_ + "/bad"), "3\n");
  const int untried = std::system(("ddrescuelog -b512 -l? " + dir_ + "/scan.map >" + dir_ + "/untried").c_str());
  ASSERT_EQ(untried, 0);
  EXPECT_EQ(ReadWholeFile(dir_ + "/untried").substr(0, 4), "4\n5\n") << "the rest of track 0 was skipped";
}

TEST_F(CliTest, HelpAndVersion) {
  Result help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: scrivlet-cli [OPTION]... SOURCE OUTPUT\n", 0), 0u);
  Result version = Run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "scrivlet-cli (" + std::string(kVersionText) + ")\n");
}

// --profile takes the desktop program's settings, in whichever form the
// profile is; when there are none to take, the run stops rather than
// recover with settings the user did not ask for.
TEST_F(CliTest, ProfileIsUsedOrTheRunStops) {
  const std::string config = dir_ + "/config";
  const std::string file = config + "/Halvorn/Scrivlet.reg";
  struct Case {
    const char* what;
    std::optional<std::string> profile;  // nullopt: none
    int status;
    std::string stderrHas;
  };
  const Case cases[] = {
      {"regedit's export", kUtf16LeBom + Utf16LeOf(u"Windows Registry Editor Version 5.00\r\n\r\n"
                                                    u"[HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Options]\r\n"
                                                    u"\"WriteSec\"=dword:00000001\r\n"),
       0, ""},
      {"none saved", std::nullopt, 4, "scrivlet-cli: --profile: no settings have been saved: " + file},
      {"not a profile", "hello\r\n", 4,
       "scrivlet-cli: --profile: cannot read the saved settings in " + file + " (it does not begin with"},
      {"not a plain file", "", 4, "(it is not a plain file); leave out --profile to start from the defaults\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config + "/Halvorn");
    if (c.profile && c.profile->empty()) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else if (c.profile) {
      WriteWholeFile(file, *c.profile);
    }
    std::filesystem::remove(dir_ + "/out.txt");
    Result r = Run("--profile --quiet " + image_ + " " + dir_ + "/out.txt", "XDG_CONFIG_HOME=" + config);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
    // The profile's WriteSec labels the output; a refused run writes nothing.
    const std::string out = ReadWholeFile(dir_ + "/out.txt");
    EXPECT_EQ(out.find("\rHead: ") != std::string::npos, c.status == 0);
    EXPECT_EQ(std::filesystem::exists(dir_ + "/out.txt"), c.status == 0);
  }
}

// FNV-1a, 64 bits: a checksum of the recovered text, small enough to keep here.
std::uint64_t Fnv1a64(const std::string& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3u;
  }
  return hash;
}

// The sample and its mapfile give the summary the README shows, and exactly
// the text they have always given.
TEST_F(CliTest, TheBundledSampleDiskRecovers) {
  std::string sample = std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-disk";
  Result r = Run("--quiet --mapfile=" + sample + ".map " + sample + ".img " + dir_ + "/sample.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Finished scanning disk. Results:\n"
            "23775 bytes recovered\n"
            "3985 words recovered\n"
            "4878 spaces recovered\n"
            "893 words ignored\n");
  std::string text = ReadWholeFile(dir_ + "/sample.txt");
  EXPECT_NE(text.find("Four score and seven years ago"), std::string::npos);
  EXPECT_NE(text.find("We the People of the United States"), std::string::npos);
  EXPECT_EQ(text.size(), 23350u);
  EXPECT_EQ(Fnv1a64(text), 0x05D654E8181401E5u) << "the sample's recovered text changed";
}

}  // namespace
