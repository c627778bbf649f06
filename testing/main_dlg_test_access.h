// Window tests' view into CMainDlg: what the user sees and what the worker
// reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "ui/main_dlg.h"

// The accessors returning references give the dialog's own members, not copies, so a store through
// StopFlag or OutputPath changes what the dialog itself sees.
struct MainDlgTestAccess {
  static std::atomic<std::int32_t>& StopFlag(CMainDlg& d) { return d.m_bStopScan; }
  // The dialog keeps ownership of the worker, so callers must not delete it.
  static CWinThread* Worker(CMainDlg& d) { return d.m_pWorker.get(); }
  static std::string& OutputPath(CMainDlg& d) { return d.m_strOutputPath; }
  static wxTextCtrl* Panel(CMainDlg& d) { return d.m_editOutput; }
  static wxCheckBox* ShowAdvanced(CMainDlg& d) { return d.m_chkShowAdvanced; }
  static CProgressCtrl* Progress(CMainDlg& d) { return d.m_progress; }
  static CAnimateCtrl* Animation(CMainDlg& d) { return d.m_animate; }
  static const wxIconBundle& Icon(CMainDlg& d) { return d.m_hIcon; }
  static const ScanResult& Result(CMainDlg& d) { return d.m_scanResult; }
  // Runs the handler directly on the calling thread and returns its result, without going through
  // a message queue.
  static LRESULT ScanStatus(CMainDlg& d, WPARAM w, LPARAM l) { return d.OnScanStatus(w, l); }
  static const SectorMap& Map(CMainDlg& d) { return d.m_sectorMap; }
};
