#include "recovery/scan_worker.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "floppy/sector_reader.h"
#include "media/ddrescue_mapfile.h"
#include "media/output_conflict.h"
#include "media/sector_source.h"
#include "platform/atomic_file.h"
#include "platform/vwin32.h"
#include "platform/writable_path.h"
#include "recovery/make_text_filter.h"
#include "recovery/scan_host.h"
#include "recovery/scan_options.h"
#include "recovery/scan_result.h"
#include "settings/app_access.h"
#include "settings/version.h"

ScanHost* g_pMainDlg = nullptr;

namespace {

// What became of a sector, as a GNU ddrescue mapfile marks it.
constexpr char kSectorRead = '+';
constexpr char kSectorFailed = '-';  // also damaged data that was kept
constexpr char kSectorUntried = '?';

std::string Printf(const char* format, auto... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// One scan of the whole disk. How it ends is kept in `result_`, which the
// host receives just before WM_SCAN_DONE.
class Scan {
 public:
  Scan(ScanHost& host, const RecoverySettings& settings)
      : host_(host), settings_(settings), geometry_(host.Geometry()), options_(host.Options()) {}

  void Run() {
    device_ = OpenVwin32();
    if (DiskOpened() && Allocate() && OpenOutput()) {
      result_.diskRead = true;
      filter_->WriteBanner();
      WalkDisk();
      filter_->Finish();  // what the filter held back to read ahead
    }
    TearDown();
  }

 private:
  void Fail(ScanEnd end, std::string message) {
    result_.end = end;
    result_.message = std::move(message);
  }
  bool Failed() const { return result_.end != ScanEnd::kFinished; }

  // Drive A:'s source is opened with the device; when it could not be, the
  // reason is the user's, and nothing is read.
  bool DiskOpened() {
    std::string why;
    if (Vwin32HasDisk(device_, &why)) return true;
    Fail(ScanEnd::kSourceFailed, "Drive A: could not be read: " + why + "; nothing was written.");
    return false;
  }

  bool Allocate() {
    sector_.reset(new (std::nothrow) BYTE[geometry_.BytesPerSector]);
    if (options_.keepDamaged) damaged_.reset(new (std::nothrow) BYTE[geometry_.BytesPerSector]);
    try {
      filter_ = MakeTextFilter(options_.encoding, settings_, host_.OutputFile());
      if (!options_.writeMapfile.empty()) sectorMarks_.assign(SectorCount(geometry_), kSectorUntried);
    } catch (const std::bad_alloc&) {
    }
    if (!sector_ || (options_.keepDamaged && !damaged_) || !filter_ ||
        (!options_.writeMapfile.empty() && sectorMarks_.empty())) {
      sectorMarks_.clear();  // nothing is read: no mapfile either
      Fail(ScanEnd::kNoMemory, "Not enough memory to scan the disk; nothing was read.");
      return false;
    }
    return true;
  }

  bool OpenOutput() {
    const std::string& path = host_.OutputPath();
    std::string conflict;
    if (!CheckScanOutputs(path, options_.writeMapfile, &conflict)) {
      sectorMarks_.clear();  // nothing is written, no mapfile either
      Fail(ScanEnd::kOutputRefused, conflict);
      return false;
    }
    // The mapfile is written when the scan ends: a place it cannot go is
    // told now, before a long read whose map would be lost.
    std::string why;
    if (!options_.writeMapfile.empty() && !CheckFileWritable(options_.writeMapfile, &why)) {
      sectorMarks_.clear();
      Fail(ScanEnd::kOutputFailed, "The mapfile cannot be written there: " + why + " Nothing was read.");
      return false;
    }
    CFile& file = host_.OutputFile();
    file.SetStopFlag(&host_.StopFlag());  // a reader that stops taking text cannot hold up a Stop
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
      Fail(ScanEnd::kOutputFailed, "The output file could not be created: " + file.Error());
      return false;
    }
    replacingOutput_ = file.Replacing();
    return true;
  }

  bool StopRequested() const { return host_.StopFlag().load(std::memory_order_acquire) != 0; }

  bool OutputFailed() {
    if (!host_.OutputFile().Failed()) return false;
    FailWrite();
    return true;
  }

  void FailWrite() {
    const CFile& file = host_.OutputFile();
    if (file.ReaderGone()) {
      Fail(ScanEnd::kReaderGone, "The program reading the output closed it; the scan stopped there.");
    } else {
      Fail(ScanEnd::kOutputFailed, "The output file could not be written: " + file.Error() +
                                       (replacingOutput_ ? "; the file is as it was before the scan." : ""));
    }
  }

  // The read ended early with `at` the first track not read to its end
  // (none: every track was): stopped by the host, unless a failure ended it.
  void EndEarly(std::optional<TrackAddress> at) {
    if (!at) return;
    result_.stoppedAt = at;
    if (!Failed()) result_.end = ScanEnd::kStopped;
  }

  // True when the text stopped reaching the output file.
  bool OutputBroke() const { return result_.end == ScanEnd::kOutputFailed || result_.end == ScanEnd::kReaderGone; }

  ScanCounts FilterCounts() const {
    return {filter_->BytesRecovered(), filter_->WordsRecovered(), filter_->SpacesRecovered(),
            filter_->WordsIgnored()};
  }

  // The track after (cylinder, head) in scan order; none after the last.
  std::optional<TrackAddress> NextTrack(WORD cylinder, WORD head) const {
    if (cylinder + 1 < geometry_.Cylinders) return TrackAddress{cylinder + 1, head};
    if (head + 1 < geometry_.Heads) return TrackAddress{0, head + 1};
    return std::nullopt;
  }

  void WalkDisk() {
    for (WORD head = 0; head < geometry_.Heads; ++head) {
      for (WORD cylinder = 0; cylinder < geometry_.Cylinders; ++cylinder) {
        const bool whole = ScanTrack(cylinder, head);
        filter_->EndTrack();
        // What this track gave reaches the file now, so that a scan killed
        // later loses at most the track being read.
        if (!Failed() && !host_.OutputFile().Flush()) OutputFailed();
        if (!Failed()) written_ = FilterCounts();
        // A track whose text did not reach the file is where the scan
        // stopped, however far it was read.
        if (StopRequested() || Failed()) {
          return EndEarly(whole && !OutputBroke() ? NextTrack(cylinder, head) : TrackAddress{cylinder, head});
        }
        PostMessageA(host_.ScanWindow(), WM_SCAN_STEP, 0, 0);
      }
      if (StopRequested()) return EndEarly(NextTrack(static_cast<WORD>(geometry_.Cylinders - 1), head));
    }
  }

  // Reads and filters the sectors of one track; false when a stop or an
  // output failure cut it short.
  bool ScanTrack(WORD cylinder, WORD head) {
    for (WORD sector = 0; sector < geometry_.SectorsPerTrack; ++sector) {
      if (StopRequested()) return false;
      status_ = FormatScanStatus(head, cylinder, sector, filter_->BytesRecovered());
      if (host_.GetShowAdvancedCheck() != 0) {
        SendMessageA(host_.ScanWindow(), WM_SCAN_STATUS, 0, reinterpret_cast<LPARAM>(&status_));
      }
      const BYTE* data = ReadWithRetries(cylinder, head, sector);
      if (data == nullptr) {
        if (options_.readEverySector) continue;
        return true;  // the rest of the track is not read
      }
      filter_->ProcessSector(data, geometry_.BytesPerSector, head, cylinder, sector);
      if (OutputFailed()) return false;
    }
    return true;
  }

  // Reads the sector with up to three attempts and marks what became of it.
  // Returns the data to filter: the sector read, or with keepDamaged the
  // damaged data of its last attempt that gave any; null when it failed.
  const BYTE* ReadWithRetries(WORD cylinder, WORD head, WORD sector) {
    bool damaged = false;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
      const SectorReadResult result = ReadSectorsKeepingDamage(device_, sector_.get(), cylinder, head, sector, 1);
      if (result == SectorReadResult::kRead) {
        Mark(cylinder, head, sector, SectorOutcome::kGood);
        return sector_.get();
      }
      if (result == SectorReadResult::kDamaged) {
        damaged = true;
        if (options_.keepDamaged) std::memcpy(damaged_.get(), sector_.get(), geometry_.BytesPerSector);
      }
    }
    if (!damaged) {
      Mark(cylinder, head, sector, SectorOutcome::kFailed);
      return nullptr;
    }
    if (!options_.keepDamaged) {
      ++result_.damagedSkipped;
      Mark(cylinder, head, sector, SectorOutcome::kDamaged);
      return nullptr;
    }
    Mark(cylinder, head, sector, SectorOutcome::kDamagedKept);
    return damaged_.get();
  }

  void Mark(WORD cylinder, WORD head, WORD sector, SectorOutcome outcome) {
    host_.SectorRead(cylinder, head, sector, outcome);
    if (sectorMarks_.empty()) return;
    // A mapfile knows read and not read: damaged data, kept or not, is not
    // a clean read.
    sectorMarks_[ImageSectorNumber(geometry_, cylinder, head, sector)] =
        outcome == SectorOutcome::kGood ? kSectorRead : kSectorFailed;
  }

  // Replaces the --write-mapfile file with the map of this scan.
  void WriteMapfile() {
    if (options_.writeMapfile.empty() || sectorMarks_.empty()) return;
    const std::string text = DdrescueMapfile::FromSectors(sectorMarks_, geometry_.BytesPerSector)
                                 .Serialize({"Mapfile. Created by Scrivlet " + std::string(kScrivletVersion),
                                             "'+' read cleanly, '-' failed or damaged, '?' not tried"});
    std::string why;
    if (!ReplaceFileAtomically(options_.writeMapfile, text, RenameOver, &why)) {
      result_.mapfileMessage = "The mapfile '" + options_.writeMapfile + "' could not be written: " + why + ".";
    }
  }

  // The counts are those of the text in the file: once writing it failed,
  // of the tracks written whole before that.
  void SendSummary() {
    if (filter_) result_.counts = OutputBroke() ? written_ : FilterCounts();
    status_ = FormatScanSummary(result_.counts, result_.stoppedAt);
    SendMessageA(host_.ScanWindow(), WM_SCAN_STATUS, 0, reinterpret_cast<LPARAM>(&status_));
  }

  void TearDown() {
    WriteMapfile();
    CFile& file = host_.OutputFile();
    if (file.IsOpen() && !file.Close() && !Failed()) FailWrite();  // the last buffered bytes
    SendSummary();
    sector_.reset();
    damaged_.reset();
    filter_.reset();
    CloseHandle(device_);
    host_.SetScanResult(result_);
    PostMessageA(host_.ScanWindow(), WM_SCAN_DONE, 0, 0);
  }

  ScanHost& host_;
  const RecoverySettings& settings_;
  const DiskGeometry geometry_;
  const ScanOptions options_;
  HANDLE device_ = INVALID_HANDLE_VALUE;
  std::unique_ptr<BYTE[]> sector_;
  std::unique_ptr<BYTE[]> damaged_;  // with keepDamaged: the last damaged data of a sector
  std::string sectorMarks_;          // with a mapfile to write: each sector's mark, in image order
  std::unique_ptr<TextFilter> filter_;
  bool replacingOutput_ = false;  // the output file was there: it is replaced only by a whole new text
  ScanCounts written_;            // the filter's counts when the file last took all its text
  std::string status_;
  ScanResult result_;
};

}  // namespace

std::string FormatScanStatus(int head, int cylinder, int sector, std::int32_t bytesRecovered) {
  return Printf("Head: %d\r\nCylinder: %d\r\nSector: %d\r\nBytes Recovered: %d", head, cylinder, sector,
                static_cast<int>(bytesRecovered));
}

UINT ScanThreadProc(void* /*param*/) {
  const RecoverySettings* settings = g_pMainDlg->Settings();
  if (settings == nullptr) settings = AfxGetApp();
  Scan scan(*g_pMainDlg, *settings);
  scan.Run();
  return 0;
}
