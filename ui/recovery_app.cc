#include "ui/recovery_app.h"

#include <chrono>

#include <wx/dialog.h>
#include <wx/log.h>

#include "platform/gui/dialog.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/enable_3d_controls.h"
#include "platform/gui/icon_resource.h"
#include "platform/gui/modal_dialogs.h"
#include "platform/gui/native_window.h"
#include "platform/gui/termination_signals.h"
#include "res/resource.h"
#include "media/drive_a.h"
#include "media/output_conflict.h"
#include "recovery/scan_options.h"
#include "settings/app_access.h"
#include "ui/main_dlg.h"
#include "ui/resources.h"

CRecoveryApp::CRecoveryApp() {
  SetAppName("Scrivlet");
  SetAppDisplayName("Scrivlet");
  Bind(wxEVT_MENU, &CRecoveryApp::OnHelp, this, ID_HELP);
}

CRecoveryApp::~CRecoveryApp() {
  if (AfxGetApp() == this) AfxSetApp(nullptr);
}

bool CRecoveryApp::OnInit() {
  // The toolkit's own diagnostics go to standard error, never into message
  // boxes: the program tells the user of its own two failures only.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  AfxSetApp(this);
  messages_ = std::make_unique<MessageThread>();
  messages_->SetWakeHandler([this] { CallAfter([this] { DispatchWindowMessages(); }); });
  RegisterProgramResources();
  ModalDialogs::Get();  // watching from the first dialog on
  SurviveErrorsOfDestroyedWindows();
  CatchTerminationSignals([this](int) { EndOnSignal(); });
  return true;
}

void CRecoveryApp::EndOnSignal() {
  auto* main = dynamic_cast<wxDialog*>(GetTopWindow());
  if (main == nullptr) return;
  ModalDialogs::Get().EndAllAbove(main, [main] { main->Close(); });
}

void CRecoveryApp::DispatchWindowMessages() {
  // A worker that sends a message usually sends the next one a few
  // microseconds after its answer: take those here too, rather than one
  // round through the toolkit's event loop for each, but give the loop back
  // after a few milliseconds so that windows still paint and take input.
  using Clock = std::chrono::steady_clock;
  const auto giveBack = Clock::now() + std::chrono::milliseconds(8);
  while (messages_->DispatchPending() > 0 && Clock::now() < giveBack) {
    messages_->WaitForMessage(std::chrono::milliseconds(1));
  }
}

int CRecoveryApp::OnRun() {
  InitInstance();
  return 0;
}

int CRecoveryApp::OnExit() {
  CatchTerminationSignals(nullptr);
  if (help_ != nullptr) help_->WinHelp(0, HELP_QUIT);
  help_.reset();
  if (messages_ != nullptr) messages_->SetWakeHandler(nullptr);
  return 0;
}

BOOL CRecoveryApp::InitInstance() {
  Enable3dControls();
  profile_.SetRegistryKey(kProfileCompany);
  profile_.SetProfileName(kProfileName);
  SetSavedSettingsFile(profile_.FilePath());  // no output may be written over it
  LoadRecoverySettings(profile_, *this);
  LoadDesktopSettings(profile_, desktop_);
  const ScanOptions scan = StartingScanOptions(desktop_, ScanConfiguration(), givenOptions_);
  ConfigureScan(scan);
  DriveAConfig drive = DriveAConfiguration();
  drive.media.keepDamaged = scan.keepDamaged;
  ConfigureDriveA(drive);

  {
    CMainDlg dlg(nullptr);
    SetTopWindow(&dlg);
    dlg.DoModal();
  }
  WinHelp(0, HELP_QUIT);  // the help goes with the program's window
  SaveRecoverySettings(profile_, *this);
  KeepScanOptions(ScanConfiguration(), desktop_);
  SaveDesktopSettings(profile_, desktop_);
  return FALSE;
}

HelpBook& CRecoveryApp::Help() {
  if (help_ == nullptr) {
    help_ = std::make_unique<HelpBook>(ResourcePath("help/scrivlet.hhp"));
    help_->MapContext(HID_BASE_RESOURCE + IDD_MAIN, "main.html");
    help_->MapContext(HID_BASE_RESOURCE + IDD_ADVANCED, "advanced.html");
    help_->MapContext(HID_BASE_RESOURCE + IDD_ABOUTBOX, "about.html");
    help_->MapContext(HID_BASE_RESOURCE + IDD_DRIVE_A, "drive_a.html");
    help_->MapContext(HID_BASE_RESOURCE + IDD_SECTOR_MAP, "sector_map.html");
  }
  return *help_;
}

void CRecoveryApp::WinHelp(DWORD data, UINT command) { Help().WinHelp(data, command); }

wxIconBundle CRecoveryApp::LoadIcon(UINT nIDResource) const {
  return LoadIconResource(nIDResource);
}

void CRecoveryApp::OnHelp(wxCommandEvent& event) {
  auto* dialog = dynamic_cast<CDialog*>(event.GetEventObject());
  if (dialog == nullptr) dialog = dynamic_cast<CDialog*>(GetTopWindow());
  if (dialog != nullptr) {
    WinHelp(dialog->HelpContext(), HELP_CONTEXT);
  } else {
    WinHelp(0, HELP_CONTENTS);
  }
}

CRecoveryApp& GetRecoveryApp() { return *dynamic_cast<CRecoveryApp*>(wxApp::GetInstance()); }
