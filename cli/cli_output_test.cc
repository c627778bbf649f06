// Where scrivlet-cli may and may not write its text: standard output, a
// named pipe, never the disk it reads nor the mapfiles, and not over a file
// that is no earlier result unless told to.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "recovery/word_filter.h"
#include "testing/cli_process.h"
#include "testing/temp_dir.h"

namespace {

// A disk with a little text in every 4 KB, and the mapfile a rescue of it
// left (one unreadable sector).
class CliOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    std::string disk(1474560, '\0');
    const std::string text = "Dear diary,\r\nthe floppy survived again.\r\n";
    for (std::size_t at = 0; at + text.size() < disk.size(); at += 4096) disk.replace(at, text.size(), text);
    WriteWholeFile(image_, disk);
    WriteWholeFile(map_, kMap);
  }

  CliEnd Run(const std::vector<std::string>& args, const CliSetup& setup = {}) {
    CliProcess cli(SCRIVLET_CLI_PATH, args, dir_.path(), setup);
    return cli.Wait();
  }

  // What a scan into a file gives: the text every other way must match.
  std::string TextInAFile() {
    const std::string file = dir_ / "reference.txt";
    const CliEnd end = Run({"--quiet", image_, file});
    EXPECT_EQ(end.status, 0) << end.err;
    return ReadWholeFile(file);
  }

  static constexpr char kMap[] = "0 +\n0x0 0x600 +\n0x600 0x200 -\n0x800 0x167800 +\n";
  ScopedTempDir dir_;
  const std::string image_ = dir_ / "disk.img";
  const std::string map_ = dir_ / "disk.map";
  const std::string output_ = dir_ / "out.txt";
};

// The mapfile of the rescue and the one the scan writes are protected like
// the image: each refusal comes before anything is read or written.
TEST_F(CliOutputTest, NoFileItWritesMayBeTheImageOrAMapfile) {
  const std::string mapLink = dir_ / "map-link";
  ASSERT_EQ(::symlink(map_.c_str(), mapLink.c_str()), 0);
  // A mapfile to write is replaced whole: not something that is no file.
  const std::string fifo = dir_ / "fifo";
  const std::string fifoLink = dir_ / "fifo-link";
  const std::string folder = dir_ / "folder";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink(fifo.c_str(), fifoLink.c_str()), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--mapfile=" + map_, image_, map_},
       "The output file '" + map_ + "' is the mapfile of the disk being recovered; nothing was written to it."},
      {{"--mapfile=" + map_, image_, mapLink}, "The output file '" + mapLink + "' is the mapfile of the disk"},
      {{"--mapfile=" + map_, "--write-mapfile=" + map_, image_, output_},
       "The mapfile to write, '" + map_ + "', is the mapfile of the disk being recovered; nothing was written."},
      {{"--write-mapfile=" + image_, image_, output_},
       "The mapfile to write, '" + image_ + "', is on the disk being recovered; nothing was written."},
      {{"--write-mapfile=" + output_, image_, output_},
       "The mapfile to write, '" + output_ + "', is the output file; nothing was written."},
      {{"--write-mapfile=" + dir_.path() + "/./out.txt", image_, output_},
       "The mapfile to write, '" + dir_.path() + "/./out.txt', is the output file"},
      {{"--write-mapfile=" + fifo, image_, output_}, "The mapfile to write, '" + fifo + "', is not a plain file;"},
      {{"--write-mapfile=" + fifoLink, image_, output_},
       "The mapfile to write, '" + fifoLink + "', is not a plain file;"},
      {{"--write-mapfile=" + folder, image_, output_}, "The mapfile to write, '" + folder + "', is not a plain file;"},
  };
  const std::string image = ReadWholeFile(image_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--quiet");
    const CliEnd end = Run(args);
    EXPECT_EQ(end.status, 3) << end.err;
    EXPECT_EQ(end.err.rfind("scrivlet-cli: " + c.says, 0), 0u) << end.err;
    EXPECT_EQ(end.out, "") << "nothing was scanned, so there is no summary";
    EXPECT_EQ(ReadWholeFile(map_), kMap);
    EXPECT_TRUE(ReadWholeFile(image_) == image);
    EXPECT_FALSE(std::filesystem::exists(output_));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  }
}

// OUTPUT "-": the text, exactly as into a file, on standard output; the
// summary on standard error, so that the text stream stays clean.
// So does OUTPUT /dev/stdout, which is standard output under another name.
TEST_F(CliOutputTest, DashSendsTheTextToStandardOutputAndTheSummaryToError) {
  const std::string expected = TextInAFile();
  for (const char* name : {"-", "/dev/stdout"}) {
    SCOPED_TRACE(name);
    const CliEnd end = Run({image_, name});
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_TRUE(end.out == expected) << end.out.size() << " bytes on standard output";
    EXPECT_EQ(end.err.rfind("Finished scanning disk. Results:\n", 0), 0u) << end.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "-"));
}

// An OUTPUT that cannot even be made ends before the scan: no summary of a
// scan that never read the disk, only the reason.
TEST_F(CliOutputTest, AnOutputThatCannotBeMadeGivesNoSummaryOfZeros) {
  const struct {
    std::string output;
    std::string says;
  } cases[] = {
      {dir_.path(), "open '" + dir_.path() + "': Is a directory"},
      {dir_ / "no/such/folder.txt", "open '" + dir_.path() + "/no/such/folder.txt': No such file or directory"},
  };
  for (const auto& c : cases) {
    const CliEnd end = Run({"--quiet", image_, c.output});
    EXPECT_EQ(end.status, 3) << end.err;
    EXPECT_EQ(end.out, "");
    EXPECT_EQ(end.err, "scrivlet-cli: The output file could not be created: " + c.says + "\n");
  }
}

// Standard output redirected onto the image being read ("- >>disk.img"), or
// closed ("- >&-"): nothing is written.
TEST_F(CliOutputTest, DashRefusesAStandardOutputOntoTheImageOrClosed) {
  const std::string image = ReadWholeFile(image_);
  const int ontoImage = ::open(image_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(ontoImage, 0);
  CliSetup appending;
  appending.standardOutput = ontoImage;
  CliEnd end = Run({"--quiet", image_, "-"}, appending);
  ::close(ontoImage);
  EXPECT_EQ(end.status, 3) << end.err;
  EXPECT_NE(end.err.find("is on the disk being recovered; nothing was written to it"), std::string::npos) << end.err;
  EXPECT_TRUE(ReadWholeFile(image_) == image);

  CliSetup closed;
  closed.closeStandardOutput = true;
  end = Run({"--quiet", image_, "-"}, closed);
  EXPECT_EQ(end.status, 3) << end.err;
  EXPECT_EQ(end.err, "scrivlet-cli: standard output is closed: give OUTPUT a file name\n");
  EXPECT_TRUE(ReadWholeFile(image_) == image);
}

// The progress bar is drawn on a terminal, but not where the text itself
// goes to a terminal or a pager: it would land in the middle of the text.
TEST_F(CliOutputTest, TheProgressBarStaysOutOfTheText) {
  const struct {
    const char* what;
    std::string output;
    bool textIntoAPipe;
    bool bar;
  } cases[] = {
      {"into a file", output_, false, true},
      {"to standard output, redirected into a file", "-", false, true},
      {"to standard output, into a pager", "-", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int terminal = -1;
    int terminalUser = -1;
    ASSERT_EQ(::openpty(&terminal, &terminalUser, nullptr, nullptr, nullptr), 0);
    int pipeFds[2] = {-1, -1};
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    CliSetup setup;
    setup.standardError = terminalUser;
    if (c.textIntoAPipe) setup.standardOutput = pipeFds[1];
    std::string screen;
    std::string text;
    std::thread pager([&] {
      char chunk[65536];
      for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<std::size_t>(n));
      }
    });
    CliProcess cli(SCRIVLET_CLI_PATH, {image_, c.output}, dir_.path(), setup);
    ::close(terminalUser);
    ::close(pipeFds[1]);
    char chunk[4096];
    for (ssize_t n; (n = ::read(terminal, chunk, sizeof chunk)) > 0;) screen.append(chunk, static_cast<std::size_t>(n));
    const CliEnd end = cli.Wait();
    pager.join();
    ::close(pipeFds[0]);
    ::close(terminal);
    EXPECT_EQ(end.status, 0) << screen;
    EXPECT_EQ(screen.find("160/160 tracks") != std::string::npos, c.bar) << screen;
    if (c.output == "-") {
      EXPECT_NE(screen.find("Finished scanning disk. Results:"), std::string::npos) << screen;
    }
  }
}

// A program reading the text that closes it early (`| head -c 10`, `| true`)
// ends the scan as it ends other tools: quietly, with the status of a
// SIGPIPE, and the mapfile of what was tried. A full disk is a failure.
TEST_F(CliOutputTest, AReaderThatClosesEarlyIsAQuietEndAFullDiskIsNot) {
  // Far more text than a pipe holds, so that the reader leaves before the end.
  const std::string page = "Dear diary, the floppy survived again and again. ";
  std::string disk;
  while (disk.size() < 1474560) disk += page;
  disk.resize(1474560);
  const std::string wordy = dir_ / "wordy.img";
  WriteWholeFile(wordy, disk);
  const std::string mapfile = dir_ / "scan.map";
  const struct {
    const char* what;
    bool fullDisk;
    std::size_t bytesTaken;  // by the reader before it closes the pipe
    int status;
    std::string err;  // all of standard error, or its end after the summary
  } cases[] = {
      {"gone before the first byte", false, 0, 141, ""},
      {"takes ten bytes", false, 10, 141, ""},
      {"full disk", true, 0, 3, "scrivlet-cli: The output file could not be written: write '/dev/stdout': No space left "
                                "on device\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(mapfile.c_str());
    int pipeFds[2] = {-1, -1};
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    CliSetup setup;
    setup.standardOutput = c.fullDisk ? full : pipeFds[1];
    if (c.bytesTaken == 0) ::close(pipeFds[0]);
    CliProcess cli(SCRIVLET_CLI_PATH, {"--quiet", "--write-mapfile=" + mapfile, wordy, "-"}, dir_.path(), setup);
    ::close(pipeFds[1]);
    ::close(full);
    if (c.bytesTaken > 0) {
      std::string taken(c.bytesTaken, '\0');
      ASSERT_EQ(::read(pipeFds[0], taken.data(), taken.size()), static_cast<ssize_t>(taken.size()));
      EXPECT_EQ(taken, std::string(kBanner, c.bytesTaken));
      ::close(pipeFds[0]);
    }
    const CliEnd end = cli.Wait();
    EXPECT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.status, c.status) << end.err;
    if (c.err.empty()) {
      EXPECT_EQ(end.err, "");
    } else {
      EXPECT_TRUE(end.err.starts_with("Scan stopped at cylinder ") && end.err.ends_with(c.err)) << end.err;
    }
    // The scan stopped in an orderly way: its mapfile says what it tried.
    const std::string map = ReadWholeFile(mapfile);
    EXPECT_NE(map.find(" +"), std::string::npos) << map;
    EXPECT_NE(map.find(" ?"), std::string::npos) << map;
  }
}

// A named pipe as OUTPUT: with no program reading it the scan fails at once
// instead of waiting for ever; with one, the reader gets the whole text.
TEST_F(CliOutputTest, ANamedPipeIsWrittenOnlyWhenSomeoneReadsIt) {
  const std::string fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  CliEnd end = Run({"--quiet", image_, fifo});
  EXPECT_EQ(end.status, 3) << end.err;
  EXPECT_EQ(end.err, "scrivlet-cli: The output file could not be created: open '" + fifo +
                         "': it is a named pipe that no program is reading\n");
  EXPECT_EQ(end.out, "");

  const std::string expected = TextInAFile();
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string received;
  std::thread readAll([&] {
    char chunk[65536];
    for (;;) {
      pollfd wait{reader, POLLIN, 0};
      ::poll(&wait, 1, 100);
      const ssize_t n = ::read(reader, chunk, sizeof chunk);
      if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
      if (n == 0 && !received.empty()) return;  // the writer has closed it
    }
  });
  end = Run({"--quiet", image_, fifo});
  readAll.join();
  ::close(reader);
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_TRUE(received == expected) << received.size() << " bytes";
}

// An existing OUTPUT that is not an earlier result, such as the image
// itself when SOURCE and OUTPUT were swapped, is kept unless --overwrite
// says otherwise; empty files and earlier results are replaced as before.
TEST_F(CliOutputTest, OutputThatIsNoEarlierResultIsKeptUnlessToldOtherwise) {
  const std::string earlier = TextInAFile();
  const std::string otherImage = dir_ / "other.img";
  const std::string notes = dir_ / "notes.txt";
  const struct {
    const char* what;
    std::string contents;
    bool overwrite;
    bool replaced;
  } cases[] = {
      {"another disk image", std::string(737280, '\xF6'), false, false},
      {"a text of the user's", "Shopping list\n", false, false},
      {"another disk image, with --overwrite", std::string(737280, '\xF6'), true, true},
      {"an earlier result", earlier, false, true},
      {"an empty file", "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(output_, c.contents);
    std::vector<std::string> args = {"--quiet", image_, output_};
    if (c.overwrite) args.insert(args.begin(), "--overwrite");
    const CliEnd end = Run(args);
    if (c.replaced) {
      EXPECT_EQ(end.status, 0) << end.err;
      EXPECT_TRUE(ReadWholeFile(output_) == earlier);
    } else {
      EXPECT_EQ(end.status, 3);
      EXPECT_EQ(end.err, "scrivlet-cli: '" + output_ +
                             "' holds something other than text recovered by Scrivlet (are SOURCE and OUTPUT the "
                             "right way round?); nothing was written to it. Give --overwrite to replace it.\n");
      EXPECT_TRUE(ReadWholeFile(output_) == c.contents);
    }
  }
}

// --write-mapfile replaces only what holds nothing or the map of an earlier
// pass, told by its content: a document, another image or an earlier result
// given there by mistake stays as it was.
TEST_F(CliOutputTest, TheMapfileToWriteReplacesOnlyAnEarlierMapfile) {
  const std::string earlier = TextInAFile();
  const std::string mapfile = dir_ / "scan.map";
  const struct {
    const char* what;
    std::string contents;  // of the file at `mapfile`; none for nullopt
    bool replaced;
  } cases[] = {
      {"a text of the user's", "my thesis\n", false},
      {"another disk image", std::string(737280, '\xF6'), false},
      {"an earlier result", earlier, false},
      {"comments and no map", "# Mapfile. Created by hand\n", false},
      {"an empty file", "", true},
      {"the map of an earlier pass", kMap, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(output_);
    WriteWholeFile(mapfile, c.contents);
    const CliEnd end = Run({"--quiet", "--write-mapfile=" + mapfile, image_, output_});
    if (c.replaced) {
      EXPECT_EQ(end.status, 0) << end.err;
      EXPECT_EQ(ReadWholeFile(mapfile).rfind("# Mapfile. Created by Scrivlet", 0), 0u);
      continue;
    }
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(end.err, "scrivlet-cli: The mapfile to write, '" + mapfile +
                           "', holds something other than a ddrescue mapfile; nothing was written. Choose another "
                           "file.\n");
    EXPECT_TRUE(ReadWholeFile(mapfile) == c.contents);
    EXPECT_FALSE(std::filesystem::exists(output_));
  }
}

// The settings the desktop program saves are neither OUTPUT nor the mapfile
// to write, by any name, whether or not --profile reads them and whatever
// --overwrite says.
TEST_F(CliOutputTest, TheSavedSettingsAreNeverWrittenOver) {
  const std::string config = dir_ / "cfg";
  const std::string profile = config + "/Halvorn/Scrivlet.reg";
  const std::string link = dir_ / "settings-link";
  ASSERT_TRUE(std::filesystem::create_directories(config + "/Halvorn"));
  const std::string saved = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Settings]\r\n";
  WriteWholeFile(profile, saved);
  ASSERT_EQ(::symlink(profile.c_str(), link.c_str()), 0);
  const std::string asOutput = "' is where Scrivlet's settings are saved; nothing was written to it.";
  const std::string asMapfile = "', is where Scrivlet's settings are saved; nothing was written.";
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--profile", "--overwrite", image_, profile}, "The output file '" + profile + asOutput},
      {{"--overwrite", image_, profile}, "The output file '" + profile + asOutput},
      {{image_, profile}, "The output file '" + profile + asOutput},
      {{"--profile", "--overwrite", image_, link}, "The output file '" + link + asOutput},
      {{"--profile", "--write-mapfile=" + profile, image_, output_}, "The mapfile to write, '" + profile + asMapfile},
      {{"--write-mapfile=" + link, image_, output_}, "The mapfile to write, '" + link + asMapfile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--quiet");
    const CliEnd end = Run(args, {.environment = {"XDG_CONFIG_HOME=" + config}});
    EXPECT_EQ(end.status, 3) << end.err;
    EXPECT_EQ(end.err, "scrivlet-cli: " + c.says + " Choose another file.\n");
    EXPECT_EQ(ReadWholeFile(profile), saved);
    EXPECT_FALSE(std::filesystem::exists(output_));
  }
}

// On a full file system a file that was there, an earlier result or one
// given with --overwrite, stays whole, and a new one is not left behind
// empty. The file system is a small tmpfs of its own (which needs the right
// to mount; the test is skipped without it).
TEST_F(CliOutputTest, AFullDiskKeepsTheFileThatWasThereAndLeavesNoEmptyOne) {
  const std::string full = dir_ / "full";
  ASSERT_EQ(::mkdir(full.c_str(), 0700), 0);
  if (::mount("scrivlet-test", full.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{full};
  // Text in every byte: far more than the file system holds.
  const std::string textDisk = dir_ / "text.img";
  std::string disk;
  while (disk.size() < 1474560) disk += "all work and no play ";
  disk.resize(1474560);
  WriteWholeFile(textDisk, disk);
  const std::string output = full + "/out.txt";
  const std::string earlier = std::string(kBanner, kBannerLength) + "the text of an earlier scan";
  const struct {
    const char* what;
    std::optional<std::string> before;  // none: no file there
    bool overwrite;
    bool fillFirst;  // the file system is full before the scan begins
  } cases[] = {
      {"an earlier result", earlier, false, false},
      {"a letter, with --overwrite", "Dear Anna,", true, false},
      {"a new file, on a file system already full", std::nullopt, false, true},
      {"a new file, filled to the brim", std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(full)) std::filesystem::remove(entry.path());
    if (c.before) WriteWholeFile(output, *c.before);
    if (c.fillFirst) {
      std::FILE* filler = std::fopen((full + "/filler").c_str(), "w");
      ASSERT_NE(filler, nullptr);
      while (std::fputc('x', filler) != EOF) {
      }
      std::fclose(filler);
    }
    std::vector<std::string> args = {"--quiet", textDisk, output};
    if (c.overwrite) args.insert(args.begin(), "--overwrite");
    const CliEnd end = Run(args);
    EXPECT_EQ(end.status, 3) << end.err;
    EXPECT_NE(end.err.find("No space left on device"), std::string::npos) << end.err;
    if (c.before) {
      EXPECT_EQ(ReadWholeFile(output), *c.before);
      EXPECT_NE(end.err.find("; the file is as it was before the scan.\n"), std::string::npos) << end.err;
    } else if (c.fillFirst) {
      EXPECT_FALSE(std::filesystem::exists(output)) << "no empty file is left behind";
    } else {
      EXPECT_GT(std::filesystem::file_size(output), 0u) << "the tracks that fitted are kept";
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(full)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    if (c.fillFirst) expected.push_back("filler");
    if (std::filesystem::exists(output)) expected.push_back("out.txt");
    EXPECT_EQ(names, expected) << "no half-written replacement is left behind";
  }
}

// A system that will not start the scan's thread is its own failure, not
// one of OUTPUT. The limit of one process for the user makes it so (the
// limit does not bind root, so root runs the program as nobody).
TEST_F(CliOutputTest, AScanThatCannotStartHasItsOwnExitStatus) {
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  CliSetup setup;
  // A leak check at the end of a sanitizer build needs a thread of its own.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  setup.environment = {"ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0"};
  setup.inChild = [] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    const rlimit one{1, 1};
    ::setrlimit(RLIMIT_NPROC, &one);
  };
  const CliEnd end = Run({"--quiet", image_, output_}, setup);
  if (end.status == 99) GTEST_SKIP() << "cannot run as nobody here";
  EXPECT_EQ(end.status, 5) << end.err;
  EXPECT_EQ(end.err, "scrivlet-cli: could not start the scan: the system would not start another thread\n");
}

}  // namespace
