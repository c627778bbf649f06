// Shared helpers of the window tests (scrivlet_ui_tests). The test program's
// application object is the real CRecoveryApp (its InitInstance is not run
// unless a test calls it), so AfxGetApp(), the UI thread's message queue and
// help work as in the program. XDG_CONFIG_HOME points to a fresh folder for
// the whole run, so no test touches the user's profile.
//
// Modal dialogs: a test either answers them without showing them
// (ModalAnswerer), or runs them for real and acts from inside their modal
// loop (RunModal, CallAfter).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/modalhook.h>

class wxDialog;
class wxWindow;

// Handles toolkit events and the UI thread's window messages until `done`
// is true or `timeout` passes. Returns done().
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));
// Handles what is pending now (one round).
void PumpEvents();
// Handles events for `duration`.
void PumpFor(std::chrono::milliseconds duration);
// Shows `window` and handles events until it is on the screen. Under a
// window manager that comes later than Show() returns, and a window hidden
// before then is shown again when it arrives.
void ShowOnScreen(wxWindow* window);

// What a modal dialog was, as ModalAnswerer saw it.
struct ModalSeen {
  std::string kind;     // "message", "file", or the dialog's class name
  std::string title;    // caption of a message box, title of other dialogs
  std::string message;  // text of a message box
  long style = 0;       // style flags of a message box (wxICON_ERROR, ...)
};

// While alive, answers every modal dialog with `answer(dialog)`: a result
// ends it unseen (wxID_OK, wxID_CANCEL, ...), wxID_NONE lets it run for
// real. Every dialog is recorded in Seen().
class ModalAnswerer : public wxModalDialogHook {
 public:
  explicit ModalAnswerer(std::function<int(wxDialog*)> answer);
  ~ModalAnswerer() override;
  const std::vector<ModalSeen>& Seen() const { return seen_; }

 protected:
  int Enter(wxDialog* dialog) override;

 private:
  std::function<int(wxDialog*)> answer_;
  std::vector<ModalSeen> seen_;
};

// Answers file choosers with OK and `path` (as if the user chose it) and
// every other dialog with `other`.
std::function<int(wxDialog*)> ChooseFile(const std::string& path, int other = wxID_OK);

// Schedules `action` to run on the UI thread from the next event loop that
// runs (for instance inside a modal loop about to start).
void CallAfter(std::function<void()> action);

// Fails the whole run (prints `what` and aborts) unless destroyed within
// `limit`: a hang becomes a failure instead of a stuck test.
class Watchdog {
 public:
  Watchdog(std::chrono::milliseconds limit, std::string what);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Sends a key to `window` as the toolkit delivers it to a dialog first
// (a char-hook event), with modifiers wxMOD_SHIFT, wxMOD_ALT, ...
void SendKey(wxWindow* window, int keyCode, int modifiers = 0);
// Clicks button `id` of `dialog` as the user would; false (and nothing
// happens) when the button is missing, disabled or hidden.
bool ClickButton(wxWindow* dialog, int id);

// The folder XDG_CONFIG_HOME points to during the run.
std::string TestConfigHome();
