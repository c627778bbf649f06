// CMainDlg: the program's main window. The user chooses the output file,
// starts and stops a scan of drive A:, and watches it through the animation,
// the progress bar (one step per track) and the output panel (status texts
// and the final summary). It shows what drive A: reads and where the text
// goes, and opens Drive A (what is read and how), Advanced Options, the help
// book and the About box (from the window menu). An image dropped on it
// becomes drive A:.
//
// The dialog owns the scan state and is the scan worker's ScanHost. It is in
// one of three states: Idle (no worker), Scanning (a worker, stop flag 0) and
// Stop requested (a worker, stop flag 1). While a worker runs, Advanced, the
// show-advanced box, Close, Select Output File and Drive A are disabled. The worker
// reports through window messages to the dialog's message window, handled on
// the UI thread from any modal loop. However the dialog ends (Close, Escape,
// the close box, the window menu), a running worker is asked to stop and the
// dialog waits for its end while still answering its blocking calls, so the
// window goes away only after the worker is gone and never hangs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <wx/iconbndl.h>

#include "media/disk_geometry.h"
#include "media/drive_a.h"
#include "platform/gui/animate_ctrl.h"
#include "platform/gui/dialog.h"
#include "platform/output_file.h"
#include "platform/window_message.h"
#include "platform/worker_thread.h"
#include "recovery/scan_host.h"
#include "ui/sector_map.h"
#include "ui/sector_map_dlg.h"

class wxButton;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;
class CProgressCtrl;

class CMainDlg : public CDialog, public ScanHost {
 public:
  explicit CMainDlg(wxWindow* pParent = nullptr);
  ~CMainDlg() override;

  // Ends the dialog; with a worker running, first stops it and waits for its
  // end (answering its blocking calls meanwhile).
  void EndModal(int retCode) override;

  // ScanHost
  const std::atomic<std::int32_t>& StopFlag() const override { return m_bStopScan; }
  const DiskGeometry& Geometry() const override { return m_geometry; }
  const ScanOptions& Options() const override { return m_scanOptions; }
  const std::string& OutputPath() const override { return m_strOutputPath; }
  CFile& OutputFile() override { return m_fileOutput; }
  int GetShowAdvancedCheck() override;
  CMessageWindow* ScanWindow() override { return &m_wndMessages; }
  void SetScanResult(const ScanResult& result) override { m_scanResult = result; }
  const RecoverySettings* Settings() const override { return &m_scanSettings; }
  void SectorRead(WORD cylinder, WORD head, WORD sector, SectorOutcome outcome) override {
    m_sectorMap.Mark(cylinder, head, sector, outcome);
  }

  // An image dropped on the window: it becomes drive A: (recognised by its
  // content, without a mapfile) when it can be read and no scan runs; a
  // message box says why not when it cannot be. True when it was taken.
  bool OnDropImage(const std::string& path);

  // Handles one window message on the UI thread: the worker's notifications
  // and the show-advanced query.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnSysCommand(UINT nID, LPARAM lParam) override;
  // Grays the window-menu items that cannot be used now.
  void OnInitMenuPopup(CMenu* pPopupMenu) override;
  void OnDestroy() override;

  void OnPaint(wxPaintEvent& event);
  void OnStart();
  LRESULT OnScanStep(WPARAM wParam, LPARAM lParam);
  LRESULT OnScanDone(WPARAM wParam, LPARAM lParam);
  LRESULT OnScanStatus(WPARAM wParam, LPARAM lParam);
  void OnAdvanced();
  // Drive A: what drive A: reads and how scans read it (CDriveADlg).
  void OnDriveA();
  // Window menu: the Sector Map window; the output file, or its folder,
  // opened by the desktop; the panel's text on the clipboard.
  void OnSectorMap();
  void OnOpenOutput(bool folder);
  void OnCopySummary();
  void OnSelectOutput();
  void OnHelpButton();

  // Starts the worker thread (ScanThreadProc with a null parameter); null
  // when no thread could be started.
  virtual std::unique_ptr<CWinThread> BeginWorker();

 private:
  friend struct MainDlgTestAccess;

  // The dialog's window for the worker's messages.
  class MessageTarget : public CMessageWindow {
   public:
    MessageTarget(CMainDlg& dlg, MessageThread& thread) : CMessageWindow(thread), dlg_(dlg) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      return dlg_.WindowProc(message, wParam, lParam);
    }

   private:
    CMainDlg& dlg_;
  };

  // Sets the stop flag of a running worker and waits until it has ended,
  // handling its sent messages meanwhile.
  void StopWorkerAndWait();
  // Waits until the worker thread (if any) has ended, handling its sent
  // messages meanwhile.
  void WaitForWorkerEnd();
  // The start sequence's controls back to Idle (button, four controls,
  // animation, progress).
  void ShowIdle();
  void EnableScanControls(bool enable);
  // Tells the user what failed in the scan that ended (m_scanResult): in a
  // message box, and in the panel in place of a summary of a disk that was
  // not read.
  void ShowScanFailure();
  // Whether the scan may write to `path`, asking the user where that is
  // theirs to say: a file that would overwrite what the scan reads, or
  // that cannot be written, is refused with a message box; one that holds
  // something other than text recovered before is replaced only when the
  // user says so (once for each path).
  bool AcceptOutputPath(const std::string& path);
  // Shows m_strOutputPath beside the panel's label.
  void ShowOutputFile();
  // Shows what drive A: reads (m_driveA) under the Output group.
  void ShowDriveA();
  // Whether there is a drive A: to read; says so in a message box when not.
  bool DriveAPresent();
  // Takes what drive A: reads afresh (after it changed): description,
  // layout, progress range, the line that shows it.
  void RefreshDriveA();
  // Makes images dropped on the window drive A:.
  void AcceptDroppedImages();
  // The items the window menu has beyond Minimize, Close and About.
  void AppendWindowMenuItems(CMenu& menu);
  // The mapfile a scan writing `outputPath` writes: the command line's, or
  // one beside the output file when the profile says so; empty: none.
  std::string MapfileToWrite(const std::string& outputPath) const;
  // The output panel's text, including a status text not shown yet.
  wxString GetPanelText() const;
  // Sets the panel's text; the control shows it when the event loop next
  // comes round (or at once through FlushPanelText).
  void SetPanelText(const wxString& text);
  void FlushPanelText();

  std::atomic<std::int32_t> m_bStopScan{0};
  std::unique_ptr<CWinThread> m_pWorker;
  DriveADescription m_driveA;  // what drive A: reads, taken when the dialog is made
  DiskGeometry m_geometry;     // drive A:'s, taken when the dialog is made
  ScanOptions m_scanOptions;  // the configured ones, taken when the dialog is made
  std::string m_strWriteMapfile;  // the command line's --write-mapfile; empty: none
  // The settings of the scan running, or of the last one: the application's,
  // with the two typed texts in the code page the scan reads.
  RecoverySettings m_scanSettings;
  CFile m_fileOutput;
  std::string m_strOutputPath;
  std::string m_strReplaceAgreed;  // the output path the user agreed to replace
  // How the last scan ended: written by the worker just before it posts
  // WM_SCAN_DONE, read on the UI thread from then on.
  ScanResult m_scanResult;
  wxButton* m_btnHelp = nullptr;
  wxTextCtrl* m_editOutput = nullptr;
  wxButton* m_btnSelectOutput = nullptr;
  wxButton* m_btnClose = nullptr;
  wxCheckBox* m_chkShowAdvanced = nullptr;
  CAnimateCtrl* m_animate = nullptr;
  wxButton* m_btnAdvanced = nullptr;
  wxButton* m_btnStart = nullptr;
  wxButton* m_btnDriveA = nullptr;
  CProgressCtrl* m_progress = nullptr;
  wxStaticText* m_txtOutputFile = nullptr;
  wxStaticText* m_txtDriveA = nullptr;
  BOOL m_bShowAdvanced = FALSE;
  std::string m_strOutputText;
  wxIconBundle m_hIcon;
  std::optional<wxString> m_panelPending;  // panel text the control does not show yet
  SectorMap m_sectorMap;  // of the scan under way, or the last one
  std::unique_ptr<CSectorMapDlg> m_dlgSectorMap;  // made when first opened
  MessageTarget m_wndMessages;
};

// The frame of the clip shown while no scan runs.
inline constexpr UINT kIdleAnimationFrame = 33;
