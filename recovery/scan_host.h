// ScanHost: what the scan worker needs of the window that started it. The
// main dialog implements it; tests and scrivlet-cli implement it headless.
// The worker reaches its host only through g_pMainDlg.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "media/disk_geometry.h"
#include "platform/output_file.h"
#include "platform/window_message.h"
#include "recovery/scan_options.h"
#include "recovery/scan_result.h"
#include "settings/recovery_settings.h"

// The worker's notifications, numbered from WM_APP.
inline constexpr UINT WM_SCAN_STEP = WM_APP + 1;    // posted after each track ended with no stop or failure
inline constexpr UINT WM_SCAN_DONE = WM_APP + 2;    // posted once, as the worker's last act
inline constexpr UINT WM_SCAN_STATUS = WM_APP + 3;  // sent; wParam 0 replace, 1 append; lParam const std::string*

// What became of one sector once the scan was done with it.
enum class SectorOutcome : std::uint8_t {
  kGood,          // read cleanly
  kDamagedKept,   // only damaged data came back, and it was filtered (keepDamaged)
  kDamaged,       // only damaged data came back, and it was not used
  kFailed,        // no data came back
};

class ScanHost {
 public:
  virtual ~ScanHost() = default;

  // m_bStopScan: nonzero asks the worker to stop. Only the host writes it.
  virtual const std::atomic<std::int32_t>& StopFlag() const = 0;
  // m_geometry: the layout of the disk in drive A:, constant for the
  // host's life.
  virtual const DiskGeometry& Geometry() const = 0;
  // How damaged sectors are read and whether a mapfile is written;
  // constant during a scan.
  virtual const ScanOptions& Options() const = 0;
  // m_strOutputPath: the output file's full path; constant during a scan.
  virtual const std::string& OutputPath() const = 0;
  // m_fileOutput: opened, written and closed by the worker alone.
  virtual CFile& OutputFile() = 0;
  // The show-advanced check box's state, asked synchronously of the host's
  // thread (a blocking query it answers from its message loop).
  virtual int GetShowAdvancedCheck() = 0;
  // The window that receives WM_SCAN_STATUS, WM_SCAN_STEP and WM_SCAN_DONE.
  virtual CMessageWindow* ScanWindow() = 0;
  // The recovery settings the scan uses; null (the default): the
  // application's, AfxGetApp(). Constant during a scan.
  virtual const RecoverySettings* Settings() const { return nullptr; }
  // Called on the worker's thread for each sector the scan reads, in scan
  // order, once its attempts are over. The default does nothing.
  virtual void SectorRead(WORD /*cylinder*/, WORD /*head*/, WORD /*sector*/, SectorOutcome /*outcome*/) {}
  // How the scan ended: called once, on the worker's thread, just before it
  // posts WM_SCAN_DONE, so the host reads it when that message arrives.
  virtual void SetScanResult(const ScanResult& result) = 0;
};

// Set by the host just before each worker starts; never cleared.
extern ScanHost* g_pMainDlg;
