// CRecoveryApp: the application object of the desktop program. It holds the
// eight recovery settings as its own members (it is a RecoverySettings and
// registers itself with AfxSetApp) and carries the program's whole life in
// InitInstance: profile set-up, loading the settings, the main dialog run
// modally as the main window, saving the settings. The main dialog's modal
// loop is the program's only message loop; the process then exits with 0.
//
// SIGTERM, SIGHUP and SIGINT end the program as the close box does: the
// dialogs open above the main window are cancelled, a running scan stops
// after its current sector, the settings are saved and the exit status is 0.
//
// It owns the UI thread's MessageThread: window messages that worker threads
// send or post to the UI thread's windows are handled from every modal loop
// (the main dialog's, and those of the file dialog, message boxes and the
// About box), because each queued message schedules their dispatch in the
// toolkit's event loop.
#pragma once

#include <memory>
#include <set>
#include <string>

#include <wx/app.h>
#include <wx/iconbndl.h>

#include "ui/desktop_settings.h"
#include "platform/gui/win_help.h"
#include "platform/registry_profile.h"
#include "platform/window_message.h"
#include "settings/recovery_settings.h"

class CRecoveryApp : public wxApp, public RecoverySettings {
 public:
  CRecoveryApp();
  ~CRecoveryApp() override;

  // Registers the application object, creates the UI thread's message queue.
  bool OnInit() override;
  // Runs InitInstance and returns 0, the process's exit status.
  int OnRun() override;
  int OnExit() override;

  // Steps of the program's life, in order: Enable3dControls, the program's
  // profile (kProfileCompany, kProfileName, whatever the executable is
  // called), loading the settings and the desktop settings (the scan's
  // options from the profile where the command line gave none), the main
  // dialog (no parent) made the main window and run modally, saving the
  // settings however the dialog ended (also when it could not be created).
  // Returns FALSE.
  virtual BOOL InitInstance();

  // The names of the source options the command line gave ("--encoding",
  // ...): those the profile does not override. Set before the run.
  void SetGivenOptions(std::set<std::string> given) { givenOptions_ = std::move(given); }
  // The desktop program's own profile values, loaded by InitInstance; the
  // scan options in it are brought up to date from ScanConfiguration() when
  // they are saved.
  DesktopSettings& Desktop() { return desktop_; }

  // Help: HELP_CONTENTS shows the help book's contents; HELP_CONTEXT the
  // page of a help context (HID_BASE_RESOURCE + a dialog template's number).
  void WinHelp(DWORD data, UINT command = HELP_CONTEXT);
  // The help book, opened at the first request.
  HelpBook& Help();

  // The icon IDR_MAINFRAME (empty when its file is missing).
  wxIconBundle LoadIcon(UINT nIDResource) const;

  MessageThread& UiMessageThread() { return *messages_; }

 protected:
  // ID_HELP (F1): help for the window that sent the command.
  void OnHelp(wxCommandEvent& event);
  // Handles the UI thread's queued window messages (scheduled on the
  // toolkit's event loop whenever a message is queued).
  void DispatchWindowMessages();
  // A termination signal: cancels the dialogs open above the main window,
  // then closes the main window as its close box does.
  void EndOnSignal();

 private:
  RegistryProfile profile_;
  DesktopSettings desktop_;
  std::set<std::string> givenOptions_;
  std::unique_ptr<MessageThread> messages_;
  std::unique_ptr<HelpBook> help_;
};

// The running application object.
CRecoveryApp& GetRecoveryApp();
