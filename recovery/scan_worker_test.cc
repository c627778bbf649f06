#include "recovery/scan_worker.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/ddrescue_mapfile.h"
#include "media/drive_a.h"
#include "platform/worker_thread.h"
#include "recovery/scan_host.h"
#include "recovery/word_filter.h"
#include "settings/app_access.h"
#include "testing/fake_sector_source.h"
#include "testing/memory_sink.h"
#include "testing/temp_dir.h"

namespace {

constexpr int kHeads = 2, kCylinders = 80, kSectors = 18, kSectorSize = 512;
constexpr int kDiskSectors = kHeads * kCylinders * kSectors;

std::uint32_t ImageIndex(int head, int cylinder, int sector) {
  return DriveASectorNumber(static_cast<std::uint32_t>(cylinder), static_cast<std::uint32_t>(head),
                            static_cast<std::uint32_t>(sector));
}

// A disk whose sectors hold words, digits, punctuation and binary noise.
std::vector<std::uint8_t> MakeDisk(unsigned seed) {
  std::vector<std::uint8_t> disk(static_cast<std::size_t>(kDiskSectors) * kSectorSize);
  std::mt19937 rng(seed);
  const char* words[] = {"floppy", "sector", "track", "rescue", "Hello,", "world!", "a", "text", "\x93quoted\x94"};
  std::size_t i = 0;
  while (i < disk.size()) {
    if (rng() % 7 == 0) {
      for (int n = 0; n < 20 && i < disk.size(); ++n) disk[i++] = static_cast<std::uint8_t>(rng());
    } else {
      std::string w = words[rng() % std::size(words)];
      w += "  \r\n\t"[rng() % 5];
      for (char c : w) {
        if (i < disk.size()) disk[i++] = static_cast<std::uint8_t>(c);
      }
    }
  }
  return disk;
}

struct Message {
  UINT id;
  WPARAM wParam;
  std::string text;
};

// A window-less host that records every notification in order.
class RecordingHost : public ScanHost, public CMessageWindow {
 public:
  RecordingHost(MessageThread& ui, std::string outputPath) : CMessageWindow(ui), path_(std::move(outputPath)) {}

  const std::atomic<std::int32_t>& StopFlag() const override { return stop; }
  const DiskGeometry& Geometry() const override { return geometry; }
  const ScanOptions& Options() const override { return options; }
  const std::string& OutputPath() const override { return path_; }
  CFile& OutputFile() override { return file_; }
  int GetShowAdvancedCheck() override { return SendMessageA(this, kQueryCheck, 0, 0) != 0 ? 1 : 0; }
  CMessageWindow* ScanWindow() override { return this; }
  void SetScanResult(const ScanResult& r) override {
    EXPECT_FALSE(done) << "the result comes before WM_SCAN_DONE";
    result = r;
  }
  void SectorRead(WORD cylinder, WORD head, WORD sector, SectorOutcome outcome) override {
    outcomes[ImageSectorNumber(geometry, cylinder, head, sector)] = outcome;
  }

  LRESULT WindowProc(UINT id, WPARAM wParam, LPARAM lParam) override {
    if (id == kQueryCheck) return showAdvanced;
    std::string text = lParam ? *reinterpret_cast<const std::string*>(lParam) : std::string();
    messages.push_back({id, wParam, text});
    if (id == WM_SCAN_DONE) done = true;
    if (id == WM_SCAN_STEP && onFirstStep) std::exchange(onFirstStep, nullptr)();
    return 0;
  }

  static constexpr UINT kQueryCheck = WM_APP + 100;
  std::atomic<std::int32_t> stop{0};
  int showAdvanced = 0;
  std::function<void()> onFirstStep;  // run when the first track is done
  std::vector<Message> messages;
  std::map<std::uint32_t, SectorOutcome> outcomes;  // by image sector number; absent: not read
  ScanResult result;
  bool done = false;
  DiskGeometry geometry;
  ScanOptions options;

 private:
  std::string path_;
  CFile file_;
};

class ScanWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    dir_ = tmp_.path();
    output_ = dir_ + "/out.txt";
    bytes_ = MakeDisk(7);
    disk_ = std::make_shared<FakeSectorSource>(bytes_);
    disk_->InstallAsDriveA();
    AfxSetApp(&settings_);
  }
  void TearDown() override {
    EXPECT_EQ(disk_->OpenShares(), 0) << "the scan left drive A: open";
    FakeSectorSource::UninstallDriveA();
    ConfigureDriveA({});
    AfxSetApp(nullptr);
  }

  // Runs one scan to its end, answering the worker on this thread.
  RecordingHost& Scan(int showAdvanced = 0, bool stopFirst = false, const ScanOptions& options = {},
                      std::function<void()> onFirstStep = nullptr) {
    host_ = std::make_unique<RecordingHost>(ui_, output_);
    host_->onFirstStep = std::move(onFirstStep);
    host_->geometry = geometry_;
    host_->showAdvanced = showAdvanced;
    host_->options = options;
    if (stopFirst) host_->stop = 1;
    g_pMainDlg = host_.get();
    auto worker = AfxBeginThread(ScanThreadProc, nullptr);
    EXPECT_NE(worker, nullptr);
    while (!host_->done) {
      if (ui_.DispatchPending() == 0) ui_.WaitForMessage(std::chrono::milliseconds(50));
    }
    worker->Wait();
    return *host_;
  }

  // Makes `disk`, of layout `geometry`, drive A: for the rest of the test.
  void UseDisk(std::shared_ptr<FakeSectorSource> disk, const DiskGeometry& geometry) {
    FakeSectorSource::UninstallDriveA();
    disk_ = std::move(disk);
    disk_->InstallAsDriveA();
    geometry_ = geometry;
  }

  // The file a scan should write when `fed(head, cylinder, sector)` tells
  // which sectors are fed, in head, cylinder, sector order: the first sector
  // not fed ends its track.
  std::string Expected(const std::function<bool(int, int, int)>& fed) {
    return ExpectedFeeding([&](int h, int c, int s) { return fed(h, c, s) ? kFed : kEndsTrack; });
  }

  enum Feed { kFed, kNotFed, kEndsTrack };
  std::string ExpectedFeeding(const std::function<Feed(int, int, int)>& feed) {
    MemorySink sink;
    WordFilter filter(settings_, sink);
    filter.WriteBanner();
    for (int h = 0; h < kHeads; ++h) {
      for (int c = 0; c < kCylinders; ++c) {
        for (int s = 0; s < kSectors; ++s) {
          const Feed f = feed(h, c, s);
          if (f == kEndsTrack) break;
          if (f == kNotFed) continue;
          const std::uint8_t* p = &bytes_[static_cast<std::size_t>(ImageIndex(h, c, s)) * kSectorSize];
          filter.ProcessSector(p, kSectorSize, static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(c),
                               static_cast<std::uint16_t>(s));
        }
        filter.EndTrack();
      }
    }
    expectedCounts_ = {filter.BytesRecovered(), filter.WordsRecovered(), filter.SpacesRecovered(),
                       filter.WordsIgnored()};
    expectedSummary_ = FormatScanSummary(expectedCounts_);
    return sink.bytes;
  }

  // The last status text: sent messages are handled before posted ones, so
  // a step may arrive after it; done is always last.
  static std::string LastStatus(const RecordingHost& h) {
    EXPECT_EQ(h.messages.back().id, WM_SCAN_DONE);
    for (auto it = h.messages.rbegin(); it != h.messages.rend(); ++it) {
      if (it->id == WM_SCAN_STATUS) return it->text;
    }
    return "";
  }

  static int Count(const RecordingHost& h, UINT id) {
    int n = 0;
    for (const Message& m : h.messages) n += m.id == id;
    return n;
  }

  MessageThread ui_;
  RecoverySettings settings_;
  std::vector<std::uint8_t> bytes_;
  std::shared_ptr<FakeSectorSource> disk_;
  DiskGeometry geometry_;
  ScopedTempDir tmp_;
  std::string dir_, output_, expectedSummary_;
  ScanCounts expectedCounts_;
  std::unique_ptr<RecordingHost> host_;
};

TEST_F(ScanWorkerTest, FullPassSendsSummaryThenDoneAfter160Steps) {
  RecordingHost& h = Scan();
  ASSERT_EQ(h.messages.size(), 162u);
  EXPECT_EQ(Count(h, WM_SCAN_STEP), 160);
  EXPECT_EQ(Count(h, WM_SCAN_STATUS), 1);
  for (const Message& m : h.messages) EXPECT_EQ(m.wParam, 0u);
  EXPECT_EQ(ReadWholeFile(output_), Expected([](int, int, int) { return true; }));
  EXPECT_EQ(LastStatus(h), expectedSummary_);
  EXPECT_EQ(h.result.end, ScanEnd::kFinished);
  EXPECT_TRUE(h.result.diskRead);
  EXPECT_EQ(h.result.message, "");
  EXPECT_FALSE(h.result.stoppedAt);
  for (std::uint32_t s = 0; s < kDiskSectors; ++s) EXPECT_EQ(disk_->Attempts(s), 1) << s;
}

TEST_F(ScanWorkerTest, ShowAdvancedSendsAStatusBeforeEverySectorInScanOrder) {
  RecordingHost& h = Scan(/*showAdvanced=*/1);
  Expected([](int, int, int) { return true; });
  std::vector<std::string> statuses;
  for (const Message& m : h.messages) {
    if (m.id == WM_SCAN_STATUS) statuses.push_back(m.text);
  }
  ASSERT_EQ(statuses.size(), 2881u);
  EXPECT_EQ(statuses[0], "Head: 0\r\nCylinder: 0\r\nSector: 0\r\nBytes Recovered: 0");
  EXPECT_EQ(statuses[18].substr(0, 30), "Head: 0\r\nCylinder: 1\r\nSector: ");
  EXPECT_EQ(statuses[1440].substr(0, 32), "Head: 1\r\nCylinder: 0\r\nSector: 0\r");
  EXPECT_EQ(statuses[2879].substr(0, 33), "Head: 1\r\nCylinder: 79\r\nSector: 17");
  EXPECT_EQ(statuses[2880], expectedSummary_);
  // The byte count shown before a sector is the count reached by the ones before it.
  MemorySink sink;
  WordFilter filter(settings_, sink);
  for (int i = 0; i < 40; ++i) {
    int hd = i / (kCylinders * kSectors), c = i / kSectors % kCylinders, s = i % kSectors;
    EXPECT_EQ(statuses[static_cast<std::size_t>(i)],
              FormatScanStatus(hd, c, s, filter.BytesRecovered()));
    filter.ProcessSector(&bytes_[static_cast<std::size_t>(ImageIndex(hd, c, s)) * kSectorSize], kSectorSize,
                         static_cast<std::uint16_t>(hd), static_cast<std::uint16_t>(c),
                         static_cast<std::uint16_t>(s));
  }
}

TEST_F(ScanWorkerTest, StopBeforeTheFirstSectorReadsNothing) {
  RecordingHost& h = Scan(0, /*stopFirst=*/true);
  ASSERT_EQ(h.messages.size(), 2u);
  EXPECT_EQ(h.messages[0].text,
            "Scan stopped at cylinder 0, head 0.\r\n0 bytes recovered\r\n0 words recovered\r\n"
            "0 spaces recovered\r\n0 words ignored");
  EXPECT_EQ(h.messages[1].id, WM_SCAN_DONE);
  EXPECT_EQ(h.result.end, ScanEnd::kStopped);
  EXPECT_EQ(h.result.stoppedAt, (TrackAddress{0, 0}));
  EXPECT_EQ(ReadWholeFile(output_), std::string(kBanner, kBannerLength));
  EXPECT_EQ(disk_->TotalAttempts(), 0);
}

TEST_F(ScanWorkerTest, StopDuringATrackFinishesTheSectorAndPostsNoStepForIt) {
  const std::uint32_t stopAt = ImageIndex(0, 5, 9);
  disk_->Block(stopAt);
  std::thread stopper([&] {
    ASSERT_TRUE(disk_->WaitUntilBlocked(stopAt, std::chrono::seconds(10)));
    host_->stop = 1;  // while the sector is being read
    disk_->Release(stopAt);
  });
  RecordingHost& h = Scan();
  stopper.join();
  EXPECT_EQ(Count(h, WM_SCAN_STEP), 5);
  EXPECT_EQ(h.messages.back().id, WM_SCAN_DONE);
  EXPECT_EQ(ReadWholeFile(output_), Expected([](int hd, int c, int s) { return hd == 0 && (c < 5 || (c == 5 && s <= 9)); }));
  EXPECT_EQ(LastStatus(h), FormatScanSummary(expectedCounts_, TrackAddress{5, 0}));
  EXPECT_EQ(LastStatus(h).rfind("Scan stopped at cylinder 5, head 0.\r\n", 0), 0u);
  EXPECT_EQ(h.result.end, ScanEnd::kStopped);
  EXPECT_EQ(h.result.stoppedAt, (TrackAddress{5, 0}));
  EXPECT_EQ(disk_->Attempts(stopAt), 1);
  EXPECT_EQ(disk_->Attempts(stopAt + 1), 0);
}

TEST_F(ScanWorkerTest, ThreeFailuresSkipTheRestOfTheTrack) {
  const std::uint32_t bad = ImageIndex(0, 2, 7);
  disk_->FailAlways(bad);
  // A word begun at the end of sector 6 is completed by the next track.
  const std::size_t end6 = (ImageIndex(0, 2, 6) + 1) * kSectorSize - 3;
  const std::size_t next = ImageIndex(0, 3, 0) * kSectorSize;
  std::copy_n(" wo", 3, bytes_.begin() + static_cast<std::ptrdiff_t>(end6));
  std::copy_n("rd ", 3, bytes_.begin() + static_cast<std::ptrdiff_t>(next));
  disk_->WriteAt(end6, " wo");
  disk_->WriteAt(next, "rd ");
  RecordingHost& h = Scan();
  EXPECT_EQ(disk_->Attempts(bad), 3);
  for (int s = 8; s < kSectors; ++s) EXPECT_EQ(disk_->Attempts(ImageIndex(0, 2, s)), 0);
  EXPECT_EQ(disk_->Attempts(ImageIndex(0, 3, 0)), 1);
  EXPECT_EQ(Count(h, WM_SCAN_STEP), 160);
  std::string out = ReadWholeFile(output_);
  EXPECT_EQ(out, Expected([](int hd, int c, int s) { return !(hd == 0 && c == 2 && s >= 7); }));
  EXPECT_NE(out.find(" word "), std::string::npos);
}

TEST_F(ScanWorkerTest, LateSuccessIsProcessedLikeAFirstTimeRead) {
  disk_->FailTimes(ImageIndex(0, 0, 3), 1);
  disk_->FailTimes(ImageIndex(1, 40, 17), 2);
  Scan();
  EXPECT_EQ(disk_->Attempts(ImageIndex(0, 0, 3)), 2);
  EXPECT_EQ(disk_->Attempts(ImageIndex(1, 40, 17)), 3);
  EXPECT_EQ(ReadWholeFile(output_), Expected([](int, int, int) { return true; }));
}

// Drive A: that does not open ends the scan with the reason, before
// anything is read or written.
TEST_F(ScanWorkerTest, NoDiskEndsWithTheReasonAndWritesNothing) {
  FakeSectorSource::UninstallDriveA();
  ConfigureDriveA(DriveAImage(dir_ + "/no-such-image.img"));
  RecordingHost& h = Scan(/*showAdvanced=*/1);
  EXPECT_EQ(Count(h, WM_SCAN_STEP), 0);
  EXPECT_EQ(Count(h, WM_SCAN_STATUS), 1);  // the summary alone
  EXPECT_EQ(h.result.end, ScanEnd::kSourceFailed);
  EXPECT_FALSE(h.result.diskRead);
  EXPECT_NE(h.result.message.find("no-such-image.img"), std::string::npos) << h.result.message;
  EXPECT_NE(h.result.message.find("No such file or directory"), std::string::npos) << h.result.message;
  EXPECT_FALSE(std::filesystem::exists(output_));
}

// Output failures end the scan with a result that names them; one that
// comes while the disk is read says where the read stopped.
struct OutputFailureCase {
  const char* name;
  std::function<std::string(const std::string& dir)> path;
  const char* mentions;
  std::optional<TrackAddress> stoppedAt;
  friend void PrintTo(const OutputFailureCase& c, std::ostream* os) { *os << c.name; }
};

class ScanOutputFailureTest : public ScanWorkerTest, public ::testing::WithParamInterface<OutputFailureCase> {};

TEST_P(ScanOutputFailureTest, EndsWithSummaryAndAResultNamingTheFailure) {
  output_ = GetParam().path(dir_);
  RecordingHost& h = Scan();
  ASSERT_GE(h.messages.size(), 2u);
  EXPECT_EQ(h.result.end, ScanEnd::kOutputFailed);
  EXPECT_NE(h.result.message.find(GetParam().mentions), std::string::npos) << h.result.message;
  EXPECT_EQ(h.result.stoppedAt, GetParam().stoppedAt);
  EXPECT_EQ(LastStatus(h), FormatScanSummary(h.result.counts, GetParam().stoppedAt));
  EXPECT_EQ(Count(h, WM_SCAN_STEP), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ScanOutputFailureTest,
    ::testing::Values(
        OutputFailureCase{"FullDisk", [](const std::string&) { return std::string("/dev/full"); },
                          "No space left on device", TrackAddress{0, 0}},
        OutputFailureCase{"MissingFolder", [](const std::string& d) { return d + "/missing/out.txt"; },
                          "No such file or directory", std::nullopt},
        OutputFailureCase{"Folder", [](const std::string& d) { return d; }, "could not be created",
                          std::nullopt},
        OutputFailureCase{"PipeNobodyReads",
                          [](const std::string& d) {
                            ::mkfifo((d + "/pipe").c_str(), 0600);
                            return d + "/pipe";
                          },
                          "it is a named pipe that no program is reading", std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

// The mapfile is written at the end of the scan; one that cannot be
// written there is told before anything is read, and no text is written.
TEST_F(ScanWorkerTest, AMapfileThatCannotBeWrittenIsToldBeforeTheRead) {
  ScanOptions options;
  options.writeMapfile = dir_ + "/missing/disk.map";
  RecordingHost& h = Scan(0, false, options);
  EXPECT_EQ(h.result.end, ScanEnd::kOutputFailed);
  EXPECT_EQ(h.result.message, "The mapfile cannot be written there: The folder of '" + options.writeMapfile +
                                  "' does not exist. Nothing was read.");
  EXPECT_FALSE(h.result.diskRead);
  EXPECT_EQ(disk_->Attempts(ImageIndex(0, 0, 0)), 0);
  EXPECT_FALSE(std::filesystem::exists(output_));
  EXPECT_EQ(Count(h, WM_SCAN_STEP), 0);
}

// Limits the size of the files this process writes, as a file system that
// fills up does: a write past it stores what fits and fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
  bool ok_ = false;
};

// A disk that fills up during a track's text: the summary counts the tracks
// whose text is in the file, and stops at the one that did not fit, not at
// the one after it with that track's text counted.
TEST_F(ScanWorkerTest, AFullDiskCountsOnlyTheTextTheFileHolds) {
  const std::string fourTracks = Expected([](int h, int c, int) { return h == 0 && c < 4; });
  const ScanCounts fourTrackCounts = expectedCounts_;
  const std::string fiveTracks = Expected([](int h, int c, int) { return h == 0 && c < 5; });
  ASSERT_LT(fourTracks.size() + 100, fiveTracks.size());
  RecordingHost* h = nullptr;
  {
    FileSizeLimit limit(fourTracks.size() + 100);  // a piece of the fifth track fits
    ASSERT_TRUE(limit.ok());
    h = &Scan();
  }
  EXPECT_EQ(h->result.end, ScanEnd::kOutputFailed);
  EXPECT_NE(h->result.message.find("File too large"), std::string::npos) << h->result.message;
  EXPECT_EQ(ReadWholeFile(output_).substr(0, fourTracks.size()), fourTracks);
  EXPECT_EQ(h->result.stoppedAt, (TrackAddress{4, 0}));
  EXPECT_EQ(h->result.counts.bytes, fourTrackCounts.bytes);
  EXPECT_EQ(h->result.counts.words, fourTrackCounts.words);
  EXPECT_EQ(h->result.counts.spaces, fourTrackCounts.spaces);
  EXPECT_EQ(h->result.counts.ignored, fourTrackCounts.ignored);
  EXPECT_EQ(LastStatus(*h), FormatScanSummary(fourTrackCounts, TrackAddress{4, 0}));
}

// A pipe whose reader has closed it (`| head`) is no failure of the output:
// the scan stops there, with its own ending and what it read so far.
TEST_F(ScanWorkerTest, AReaderThatClosedThePipeStopsTheScan) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  output_ = "/dev/fd/" + std::to_string(fds[1]);
  RecordingHost& h = Scan();
  ::close(fds[1]);
  EXPECT_EQ(h.result.end, ScanEnd::kReaderGone);
  EXPECT_EQ(h.result.message, "The program reading the output closed it; the scan stopped there.");
  EXPECT_TRUE(h.result.diskRead);
  EXPECT_EQ(h.result.stoppedAt, (TrackAddress{0, 0}));
  EXPECT_EQ(Count(h, WM_SCAN_STEP), 0);
}

TEST_F(ScanWorkerTest, OutputOntoTheSourceImageIsRefusedAndLeavesItUnchanged) {
  FakeSectorSource::UninstallDriveA();
  std::string image = dir_ + "/disk.img";
  WriteWholeFile(image, bytes_);
  ConfigureDriveA(DriveAImage(image));
  output_ = image;
  RecordingHost& h = Scan();
  EXPECT_EQ(h.result.end, ScanEnd::kOutputRefused);
  EXPECT_NE(h.result.message.find("is on the disk being recovered"), std::string::npos) << h.result.message;
  EXPECT_FALSE(h.result.diskRead);
  EXPECT_EQ(Count(h, WM_SCAN_STEP), 0);
  std::string after = ReadWholeFile(image);
  EXPECT_TRUE(after == std::string(bytes_.begin(), bytes_.end()));
}

// Neither the text nor the scan's mapfile may replace the image, the
// mapfile it came with, or each other; the scan then reads nothing.
TEST_F(ScanWorkerTest, TheFilesAScanWritesOverwriteNothingItReads) {
  FakeSectorSource::UninstallDriveA();
  const std::string image = dir_ + "/disk.img";
  const std::string rescueMap = dir_ + "/disk.map";
  const std::string map = "0 +\n0 0x168000 +\n";
  WriteWholeFile(image, bytes_);
  WriteWholeFile(rescueMap, map);
  ConfigureDriveA(DriveAImage(image, rescueMap));
  const struct {
    std::string output, writeMapfile, says;
  } cases[] = {
      {rescueMap, "", "The output file '" + rescueMap + "' is the mapfile of the disk being recovered"},
      {dir_ + "/out.txt", image, "The mapfile to write, '" + image + "', is on the disk being recovered"},
      {dir_ + "/out.txt", rescueMap, "The mapfile to write, '" + rescueMap + "', is the mapfile of the disk"},
      {dir_ + "/out.txt", dir_ + "/./out.txt", "The mapfile to write, '" + dir_ + "/./out.txt', is the output file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    output_ = c.output;
    ScanOptions options;
    options.writeMapfile = c.writeMapfile;
    RecordingHost& h = Scan(0, false, options);
    EXPECT_EQ(h.result.end, ScanEnd::kOutputRefused);
    EXPECT_EQ(h.result.message.rfind(c.says, 0), 0u) << h.result.message;
    EXPECT_EQ(Count(h, WM_SCAN_STEP), 0);
    EXPECT_TRUE(ReadWholeFile(image) == std::string(bytes_.begin(), bytes_.end()));
    EXPECT_EQ(ReadWholeFile(rescueMap), map);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.txt"));
  }
}

// How a damaged sector (its data fails the CRC on every attempt), a missing
// one (no data at all) and a sector damaged once are read under each
// combination of the two reading options, and what the scan's mapfile says
// of every sector.
TEST_F(ScanWorkerTest, DamagedAndMissingSectorsUnderEachReadingOption) {
  const int damaged[3] = {0, 3, 5};    // head, cylinder, sector
  const int missing[3] = {0, 4, 7};
  const int healing[3] = {1, 10, 2};  // a CRC error, then a clean read
  disk_->FailAlways(ImageIndex(damaged[0], damaged[1], damaged[2]), SectorStatus::kCrcError);
  disk_->FailAlways(ImageIndex(missing[0], missing[1], missing[2]));
  auto is = [](const int (&at)[3], int h, int c, int s) { return at[0] == h && at[1] == c && at[2] == s; };

  for (const bool keep : {false, true}) {
    for (const bool every : {false, true}) {
      SCOPED_TRACE(std::string(keep ? "keep" : "skip") + (every ? ", every sector" : ""));
      disk_->FailTimes(ImageIndex(healing[0], healing[1], healing[2]), 1, SectorStatus::kCrcError);
      ScanOptions options;
      options.keepDamaged = keep;
      options.readEverySector = every;
      options.writeMapfile = dir_ + "/scan.map";
      const Feed afterFailure = every ? kNotFed : kEndsTrack;
      // What happens to each sector: fed, failed (and then?), or not tried.
      auto feed = [&](int h, int c, int s) -> Feed {
        if (is(damaged, h, c, s)) return keep ? kFed : afterFailure;
        if (is(missing, h, c, s)) return afterFailure;
        return kFed;
      };
      RecordingHost& h = Scan(0, false, options);
      EXPECT_EQ(ReadWholeFile(output_), ExpectedFeeding(feed));
      EXPECT_EQ(LastStatus(h), expectedSummary_);
      EXPECT_EQ(Count(h, WM_SCAN_STEP), 160);

      std::string error;
      std::optional<DdrescueMapfile> map = DdrescueMapfile::Load(options.writeMapfile, &error);
      ASSERT_TRUE(map) << error;
      for (int hd = 0; hd < kHeads; ++hd) {
        for (int c = 0; c < kCylinders; ++c) {
          bool trackEnded = false;
          for (int s = 0; s < kSectors; ++s) {
            const bool failed = is(missing, hd, c, s) || is(damaged, hd, c, s);
            const char mark = trackEnded ? '?' : failed ? '-' : '+';
            if (failed && !every) trackEnded = !(keep && is(damaged, hd, c, s));
            const std::uint64_t at = std::uint64_t{ImageIndex(hd, c, s)} * kSectorSize;
            const auto block = std::find_if(map->Blocks().begin(), map->Blocks().end(),
                                            [&](const auto& b) { return b.pos <= at && at < b.pos + b.size; });
            ASSERT_NE(block, map->Blocks().end()) << hd << "/" << c << "/" << s;
            ASSERT_EQ(block->status, mark) << hd << "/" << c << "/" << s;
          }
        }
      }
      EXPECT_EQ(map->Blocks().back().pos + map->Blocks().back().size, std::uint64_t{kDiskSectors} * kSectorSize);

      // The host hears what became of each sector; a damaged one not kept
      // is counted, so that the user learns what keeping it would give.
      const auto outcome = [&](const int (&at)[3]) {
        const auto it = h.outcomes.find(ImageIndex(at[0], at[1], at[2]));
        return it == h.outcomes.end() ? -1 : static_cast<int>(it->second);
      };
      EXPECT_EQ(outcome(damaged), static_cast<int>(keep ? SectorOutcome::kDamagedKept : SectorOutcome::kDamaged));
      EXPECT_EQ(outcome(missing), static_cast<int>(SectorOutcome::kFailed));
      EXPECT_EQ(outcome(healing), static_cast<int>(SectorOutcome::kGood));
      EXPECT_EQ(h.result.damagedSkipped, keep ? 0 : 1);
      // Every sector is read but those a failure left untried in its track.
      const int untried = every ? 0 : (kSectors - 1 - missing[2]) + (keep ? 0 : kSectors - 1 - damaged[2]);
      EXPECT_EQ(h.outcomes.size(), std::size_t{kDiskSectors} - untried);
    }
  }
  // Every failed sector had its three attempts, numbered 0, 1 and 2.
  EXPECT_EQ(disk_->Attempts(ImageIndex(missing[0], missing[1], missing[2])), 3 * 4);
  const std::vector<std::uint32_t> order = disk_->AttemptOrder();
  const std::vector<int> numbers = disk_->AttemptNumbers();
  std::vector<int> missingNumbers;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == ImageIndex(missing[0], missing[1], missing[2])) missingNumbers.push_back(numbers[i]);
  }
  EXPECT_EQ(missingNumbers, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}));
}

TEST_F(ScanWorkerTest, AStoppedScanMarksTheSectorsItNeverTried) {
  ScanOptions options;
  options.writeMapfile = dir_ + "/scan.map";
  const std::uint32_t stopAt = ImageIndex(0, 1, 4);
  disk_->Block(stopAt);
  std::thread stopper([&] {
    ASSERT_TRUE(disk_->WaitUntilBlocked(stopAt, std::chrono::seconds(10)));
    host_->stop = 1;
    disk_->Release(stopAt);
  });
  Scan(0, false, options);
  stopper.join();
  const std::string text = ReadWholeFile(options.writeMapfile);
  const std::string blocks = text.substr(text.find("#      pos        size  status\n"));
  EXPECT_EQ(blocks,
            "#      pos        size  status\n"
            // Image order: cylinder 0 head 0 read, its head 1 not yet; then
            // sectors 0-4 of cylinder 1 head 0 read, and the rest not tried.
            "0x00000000  0x00002400  +\n"
            "0x00002400  0x00002400  ?\n"
            "0x00004800  0x00000A00  +\n"
            "0x00005200  0x00162E00  ?\n");
  EXPECT_NE(text.find("# current_pos  current_status  current_pass\n0x00000000     +               1\n"),
            std::string::npos);
}

// A mapfile that cannot be written spoils nothing else: the text is
// complete and the scan finished.
// A mapfile whose folder goes away during the scan fails at its end.
TEST_F(ScanWorkerTest, AMapfileThatCannotBeWrittenIsNamedBesideAFinishedScan) {
  ScanOptions options;
  const std::string folder = dir_ + "/going";
  std::filesystem::create_directory(folder);
  options.writeMapfile = folder + "/scan.map";
  RecordingHost& h = Scan(0, false, options, [&] { std::filesystem::remove(folder); });
  EXPECT_EQ(h.result.end, ScanEnd::kFinished);
  EXPECT_EQ(h.result.message, "");
  EXPECT_EQ(h.result.mapfileMessage.rfind("The mapfile '" + options.writeMapfile + "' could not be written: ", 0), 0u)
      << h.result.mapfileMessage;
  EXPECT_EQ(ReadWholeFile(output_), Expected([](int, int, int) { return true; }));
  EXPECT_EQ(LastStatus(h), expectedSummary_);
}

TEST_F(ScanWorkerTest, WalksTheLayoutOfTheDiskInDriveA) {
  // A 360 KB disk: 2 heads, 40 cylinders, 9 sectors.
  const DiskGeometry g{2, 40, 9, 512};
  auto small = std::make_shared<FakeSectorSource>(std::vector<std::uint8_t>(ByteCount(g), 0), g);
  small->FillSector(ImageSectorNumber(g, 39, 1, 8), 'z');
  small->WriteAt(std::size_t{ImageSectorNumber(g, 39, 1, 8)} * 512 + 511, " ");
  UseDisk(small, g);
  RecordingHost& h = Scan();
  EXPECT_EQ(Count(h, WM_SCAN_STEP), 80);
  EXPECT_EQ(small->TotalAttempts(), 720);
  EXPECT_EQ(small->AttemptOrder().back(), ImageSectorNumber(g, 39, 1, 8));
}

// Word sizes Advanced Options would refuse, as a profile may hold them: below
// 1 every word is ignored (only the whitespace is written); above 100 words
// up to that length are written.
TEST_F(ScanWorkerTest, OutOfRangeWordSizesIgnoreEveryWordOrAllowLongOnes) {
  // A 160 KB disk (1 head, 40 cylinders, 8 sectors) whose first sector
  // begins with five words, the fourth 600 bytes long and running on into
  // the second sector; zeros, which are not text, after them.
  const DiskGeometry g{1, 40, 8, 512};
  const std::string x30(30, 'x');
  const std::string y600(600, 'y');
  const std::string text = "a Hello, " + x30 + " " + y600 + " end.\n";
  auto disk = std::make_shared<FakeSectorSource>(std::vector<std::uint8_t>(ByteCount(g), 0), g);
  disk->WriteAt(0, text);
  UseDisk(disk, g);

  struct Case {
    std::int32_t maxWordSize;
    std::string written;  // after the banner
    std::int32_t words, ignored;
  };
  const Case cases[] = {
      {-5, "    \n", 0, 5},
      {0, "    \n", 0, 5},
      {500, "a Hello, " + x30 + "  end.\n", 4, 1},
      {INT_MAX, text, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxWordSize);
    settings_.MaxWordSize = c.maxWordSize;
    RecordingHost& h = Scan();
    EXPECT_EQ(ReadWholeFile(output_), std::string(kBanner, kBannerLength) + c.written);
    // Every word counts its bytes and its whitespace byte, written or not:
    // 2 + 7 + 31 + 601 + 5.
    EXPECT_EQ(LastStatus(h), FormatScanSummary({646, c.words, 5, c.ignored}));
    EXPECT_EQ(Count(h, WM_SCAN_STEP), 40);
  }
}

}  // namespace
