/*
 * Runs a scan on a worker thread while the calling thread handles its messages. WindowProc records
 * status, steps and completion, and Run loops until completion is recorded. An interrupt only sets
 * the stop flag, so the loop still waits for WM_SCAN_DONE.
 */
#include "cli/console_scan.h"

#include <chrono>
#include <utility>

#include "platform/worker_thread.h"
#include "recovery/scan_worker.h"
#include "settings/app_access.h"

ConsoleScan::ConsoleScan(std::string outputPath, const DiskGeometry& geometry, const ScanOptions& options,
                         std::function<void(int, int)> onStep)
    : CMessageWindow(static_cast<MessageThread&>(*this)),
      geometry_(geometry),
      options_(options),
      outputPath_(std::move(outputPath)),
      onStep_(std::move(onStep)) {}

bool ConsoleScan::Run(RecoverySettings& settings) {
  // The worker starts with a null argument, so the settings and this host must be set globally
  // first.
  AfxSetApp(&settings);
  stop_ = 0;
  g_pMainDlg = this;
  std::unique_ptr<CWinThread> worker = AfxBeginThread(ScanThreadProc, nullptr);
  if (!worker) return false;
  while (!done_) {
    // The timeout lets the interrupt check run even when no message comes.
    if (DispatchPending() == 0) WaitForMessage(std::chrono::milliseconds(100));
    if (stop_ == 0 && interrupted_ && interrupted_()) stop_ = 1;
  }
  worker->Wait();
  return true;
}

LRESULT ConsoleScan::WindowProc(UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  switch (message) {
    case WM_SCAN_STATUS:
      // A null status leaves the last text in place.
      if (lParam == 0) return 1;
      lastStatus_ = *reinterpret_cast<const std::string*>(lParam);
      return 0;
    case WM_SCAN_STEP:
      ++steps_;
      if (onStep_) onStep_(steps_, static_cast<int>(TrackCount(geometry_)));
      return 0;
    case WM_SCAN_DONE:
      done_ = true;
      return 0;
    default:
      return 0;
  }
}
