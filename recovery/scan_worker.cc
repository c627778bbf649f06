#include "recovery/scan_worker.h"

#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "app/app_access.h"
#include "floppy/sector_reader.h"
#include "platform/drive_a.h"
#include "platform/vwin32.h"
#include "recovery/scan_host.h"
#include "recovery/word_filter.h"

ScanHost* g_pMainDlg = nullptr;

namespace {

constexpr int kReadAttempts = 3;

std::string Printf(const char* format, auto... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// One scan of the whole disk. Failures that end it early are kept in
// `failure_` and added to the summary, so the user learns of them.
class Scan {
 public:
  Scan(ScanHost& host, const RecoverySettings& settings) : host_(host), settings_(settings) {}

  void Run() {
    device_ = OpenVwin32();
    sector_.reset(new (std::nothrow) BYTE[host_.Geometry().BytesPerSector]);
    try {
      filter_.emplace(settings_, host_.OutputFile());
    } catch (const std::bad_alloc&) {
    }
    if (!sector_ || !filter_) {
      failure_ = "Not enough memory to scan the disk; nothing was read.";
    } else if (OpenOutput()) {
      filter_->WriteBanner();
      WalkDisk();
    }
    TearDown();
  }

 private:
  bool OpenOutput() {
    const std::string& path = host_.OutputPath();
    if (WouldOverwriteDriveA(path)) {
      failure_ = "The output file '" + path +
                 "' is on the disk being recovered; nothing was written to it. Choose a file on another disk.";
      return false;
    }
    CFile& file = host_.OutputFile();
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
      failure_ = "The output file could not be created: " + file.Error();
      return false;
    }
    return true;
  }

  bool StopRequested() const { return host_.StopFlag().load(std::memory_order_acquire) != 0; }

  bool OutputFailed() {
    if (!host_.OutputFile().Failed()) return false;
    failure_ = "The output file could not be written: " + host_.OutputFile().Error();
    return true;
  }

  void WalkDisk() {
    const DiskGeometry& g = host_.Geometry();
    for (WORD head = 0; head < g.Heads; ++head) {
      for (WORD cylinder = 0; cylinder < g.Cylinders; ++cylinder) {
        for (WORD sector = 0; sector < g.SectorsPerTrack; ++sector) {
          if (StopRequested()) break;
          status_ = FormatScanStatus(head, cylinder, sector, filter_->BytesRecovered());
          if (host_.GetShowAdvancedCheck() != 0) {
            SendMessageA(host_.ScanWindow(), WM_SCAN_STATUS, 0, reinterpret_cast<LPARAM>(&status_));
          }
          if (!ReadWithRetries(cylinder, head, sector)) break;
          filter_->ProcessSector(sector_.get(), g.BytesPerSector, head, cylinder, sector);
          if (OutputFailed()) break;
        }
        filter_->EndTrack();
        if (StopRequested() || !failure_.empty()) break;
        PostMessageA(host_.ScanWindow(), WM_SCAN_STEP, 0, 0);
      }
      if (StopRequested() || !failure_.empty()) break;
    }
  }

  bool ReadWithRetries(WORD cylinder, WORD head, WORD sector) {
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
      if (ReadSectors(device_, sector_.get(), cylinder, head, sector, 1)) return true;
    }
    return false;
  }

  void SendSummary() {
    status_ = filter_ ? FormatScanSummary(filter_->BytesRecovered(), filter_->WordsRecovered(),
                                          filter_->SpacesRecovered(), filter_->WordsIgnored())
                      : FormatScanSummary(0, 0, 0, 0);
    if (!failure_.empty()) status_ += "\r\n" + failure_;
    SendMessageA(host_.ScanWindow(), WM_SCAN_STATUS, 0, reinterpret_cast<LPARAM>(&status_));
  }

  void TearDown() {
    SendSummary();
    CFile& file = host_.OutputFile();
    if (file.IsOpen() && !file.Close() && failure_.empty()) {
      // The last buffered bytes could not be written: say so in place of the summary.
      failure_ = "The output file could not be written: " + file.Error();
      SendSummary();
    }
    sector_.reset();
    filter_.reset();
    CloseHandle(device_);
    PostMessageA(host_.ScanWindow(), WM_SCAN_DONE, 0, 0);
  }

  ScanHost& host_;
  const RecoverySettings& settings_;
  HANDLE device_ = INVALID_HANDLE_VALUE;
  std::unique_ptr<BYTE[]> sector_;
  std::optional<WordFilter> filter_;
  std::string status_;
  std::string failure_;
};

}  // namespace

std::string FormatScanStatus(int head, int cylinder, int sector, std::int32_t bytesRecovered) {
  return Printf("Head: %d\r\nCylinder: %d\r\nSector: %d\r\nBytes Recovered: %d", head, cylinder, sector,
                static_cast<int>(bytesRecovered));
}

std::string FormatScanSummary(std::int32_t bytes, std::int32_t words, std::int32_t spaces, std::int32_t ignored) {
  return Printf(
      "Finished scanning disk. Results:\r\n%d bytes recovered\r\n%d words recovered\r\n%d spaces "
      "recovered\r\n%d words ignored",
      static_cast<int>(bytes), static_cast<int>(words), static_cast<int>(spaces), static_cast<int>(ignored));
}

UINT ScanThreadProc(void* /*param*/) {
  RecoverySettings* app = AfxGetApp();
  Scan scan(*g_pMainDlg, *app);
  scan.Run();
  return 0;
}
