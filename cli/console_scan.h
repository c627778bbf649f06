// ConsoleScan: runs one scan of drive A: on a worker thread without a window,
// answering the worker's messages on the calling thread. The same worker and
// the same output file format as the desktop program.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "recovery/scan_host.h"
#include "settings/recovery_settings.h"

class ConsoleScan : public ScanHost, private MessageThread, public CMessageWindow {
 public:
  // Scans a disk of layout `geometry` (drive A:'s) into `outputPath`;
  // `onStep(done, total)` is called on the calling thread after each track.
  ConsoleScan(std::string outputPath, const DiskGeometry& geometry, const ScanOptions& options,
              std::function<void(int, int)> onStep);

  // Scans the whole disk with `settings` into the output path. Returns false
  // when the worker could not be started. Blocks until the worker has ended.
  bool Run(RecoverySettings& settings);

  // Asked about ten times a second during Run; once it answers true the scan
  // is stopped the orderly way (the sector being read is finished, the
  // summary sent, the file closed), so nothing recovered so far is lost.
  void SetInterruptCheck(std::function<bool()> interrupted) { interrupted_ = std::move(interrupted); }

  // The last status text the worker sent: after Run, the summary.
  const std::string& LastStatus() const { return lastStatus_; }
  int Steps() const { return steps_; }
  // How the scan ended; valid after Run.
  const ScanResult& Result() const { return result_; }

  // ScanHost
  const std::atomic<std::int32_t>& StopFlag() const override { return stop_; }
  const DiskGeometry& Geometry() const override { return geometry_; }
  const ScanOptions& Options() const override { return options_; }
  const std::string& OutputPath() const override { return outputPath_; }
  CFile& OutputFile() override { return file_; }
  int GetShowAdvancedCheck() override { return 0; }
  CMessageWindow* ScanWindow() override { return this; }
  void SetScanResult(const ScanResult& result) override { result_ = result; }

 private:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  std::atomic<std::int32_t> stop_{0};
  DiskGeometry geometry_;
  ScanOptions options_;
  std::string outputPath_;
  CFile file_;
  std::function<void(int, int)> onStep_;
  std::function<bool()> interrupted_;
  std::string lastStatus_;
  int steps_ = 0;
  ScanResult result_;
  bool done_ = false;
};
