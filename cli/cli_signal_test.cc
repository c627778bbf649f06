// Stopping scrivlet-cli in the middle of a scan the ways a user does: Ctrl+C
// (once or twice), kill, a terminal that hangs up, kill -9. What reached the
// output file is checked each time.
#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "recovery/scan_result.h"
#include "recovery/word_filter.h"
#include "testing/cli_process.h"
#include "testing/temp_dir.h"

namespace {

// Every sector: one word, then spaces to its end. The text of a sector is
// the sector itself, so the file tells how many sectors reached it.
const std::string kSector = "word" + std::string(508, ' ');
constexpr int kDiskSectors = 2880;

std::string Text(int sectors) {
  std::string text(kBanner, kBannerLength);
  for (int i = 0; i < sectors; ++i) text += kSector;
  return text;
}

// The summary of a scan stopped after `sectors` sectors as scrivlet-cli
// prints it, one count a line: it stopped at the first track not read whole.
std::string StoppedSummary(int sectors) {
  const int track = sectors / 18;
  const ScanCounts counts{sectors * 512, sectors, sectors * 508, sectors * 507};
  std::string text = FormatScanSummary(counts, TrackAddress{track % 80, track / 80}) + "\r\n";
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
  return text;
}

class CliSignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    std::string disk;
    for (int i = 0; i < kDiskSectors; ++i) disk += kSector;
    WriteWholeFile(image_, disk);
  }

  ScopedTempDir dir_;
  const std::string image_ = dir_ / "disk.img";
  const std::string output_ = dir_ / "out.txt";
};

// The drive holds up head 0, cylinder 10, sector 4 (the gated scrivlet-cli
// does that) until the scan is asked to stop, or for good; the signals come
// while it waits. By then ten tracks have reached the file: a new one. A
// file that was there is replaced only by a scan that ends by itself.
TEST_F(CliSignalTest, EachWayOfStoppingKeepsWhatWasRecovered) {
  constexpr int kTracksDone = 10;
  constexpr int kSectorsBefore = kTracksDone * 18;
  const struct {
    const char* what;
    std::vector<int> signals;
    bool driveAnswersAStop;  // else the drive never answers, and the last signal must end the program
    int exitStatus;          // when it ends by itself
    int killedBy;            // when a signal ends it
    int sectorsInFile;
    bool overEarlier = false;  // OUTPUT held an earlier result, which a killed scan leaves as it was
  } cases[] = {
      {"Ctrl+C", {SIGINT}, true, 130, 0, kSectorsBefore + 5},
      {"kill", {SIGTERM}, true, 143, 0, kSectorsBefore + 5},
      {"terminal hung up", {SIGHUP}, true, 129, 0, kSectorsBefore + 5},
      {"Ctrl+C twice", {SIGINT, SIGINT}, false, -1, SIGINT, kSectorsBefore},
      {"kill, then Ctrl+C", {SIGTERM, SIGINT}, false, -1, SIGINT, kSectorsBefore},
      {"kill -9", {SIGKILL}, false, -1, SIGKILL, kSectorsBefore},
      {"Ctrl+C, over an earlier result", {SIGINT}, true, 130, 0, kSectorsBefore + 5, true},
      {"kill -9, over an earlier result", {SIGKILL}, false, -1, SIGKILL, 3, true},
  };
  const std::string earlier = Text(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(output_);
    if (c.overEarlier) WriteWholeFile(output_, earlier);
    const std::string gate = dir_ / "gate-reached";
    std::remove(gate.c_str());
    CliSetup setup;
    setup.environment = {"SCRIVLET_GATE_SECTOR=10/0/4", "SCRIVLET_GATE_MARK=" + gate,
                         std::string("SCRIVLET_GATE_OPENS=") + (c.driveAnswersAStop ? "on-stop" : "never")};
    CliProcess cli(SCRIVLET_GATED_CLI_PATH, {"--quiet", image_, output_}, dir_.path(), setup);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(gate); })) << cli.Err();
    for (std::size_t i = 0; i < c.signals.size(); ++i) {
      if (i > 0) {
        // The next signal only once the program has taken the first.
        ASSERT_TRUE(WaitUntil([&] { return cli.Err().find("stopping after the sector") != std::string::npos; }));
      }
      cli.Signal(c.signals[i]);
    }
    const CliEnd end = cli.Wait();
    ASSERT_FALSE(end.timedOut) << end.err;
    if (c.killedBy != 0) {
      EXPECT_EQ(end.signal, c.killedBy) << end.err;
    } else {
      EXPECT_TRUE(end.exited);
      EXPECT_EQ(end.status, c.exitStatus) << end.err;
      EXPECT_EQ(end.out, StoppedSummary(c.sectorsInFile));
      EXPECT_NE(end.err.find("; the text recovered so far is in '" + output_ + "'\n"), std::string::npos) << end.err;
    }
    const std::string text = ReadWholeFile(output_);
    EXPECT_TRUE(text == Text(c.sectorsInFile)) << "the file holds " << text.size() << " bytes";
  }
}

// The real program, its text going into a pipe that nobody reads yet: the
// scan waits on the pipe, is stopped, and what it recovered comes out whole
// and clean, with the summary on standard error.
TEST_F(CliSignalTest, AStopWhileTheTextGoesIntoAPipeEndsTheStreamCleanly) {
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  CliSetup setup;
  setup.standardOutput = pipeFds[1];
  CliProcess cli(SCRIVLET_CLI_PATH, {"--quiet", image_, "-"}, dir_.path(), setup);
  ::close(pipeFds[1]);
  pollfd text{pipeFds[0], POLLIN, 0};
  ASSERT_EQ(::poll(&text, 1, 60000), 1) << "the scan has begun to write";
  cli.Signal(SIGTERM);
  std::string received;
  char chunk[65536];
  for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) {
    received.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  const CliEnd end = cli.Wait();
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.status, 143) << end.err;
  ASSERT_GT(received.size(), kBannerLength);
  const std::size_t sectors = (received.size() - kBannerLength) / 512;
  EXPECT_GT(sectors, 0u);
  EXPECT_LT(sectors, std::size_t{kDiskSectors}) << "a pipe holds far less than the whole text";
  EXPECT_TRUE(received == Text(static_cast<int>(sectors))) << received.size() << " bytes";
  EXPECT_EQ(end.err.rfind("scrivlet-cli: SIGTERM: stopping after the sector being read", 0), 0u) << end.err;
  EXPECT_NE(end.err.find(StoppedSummary(static_cast<int>(sectors))), std::string::npos) << end.err;
  EXPECT_NE(end.err.find("scrivlet-cli: stopped by SIGTERM; the text recovered so far went to standard output\n"),
            std::string::npos)
      << end.err;
}

}  // namespace
