// The window tests' main program: Google Test inside a running toolkit. The
// application object is a CRecoveryApp whose run is the test run.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <typeinfo>

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "platform/gui/message_box.h"
#include "testing/ui_test_support.h"
#include "ui/recovery_app.h"

namespace {

// Filled in by main before the toolkit starts, and left empty when the tests are only listed.
std::string g_configHome;

class UiTestApp : public CRecoveryApp {
 public:
  // Replaces the application's own main loop, so the tests run on the UI thread. The activator
  // keeps this loop the active one until they end, which PumpEvents relies on when it asks for
  // GetActive().
  int OnRun() override {
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    return RUN_ALL_TESTS();
  }
};

// A toolkit assertion is a fault of ours: it fails the test that set it off
// (instead of a message box that would stop the run).
void FailOnToolkitAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                            const wxString& msg) {
  ADD_FAILURE() << "toolkit assertion in " << func.utf8_string() << " (" << file.utf8_string() << ":" << line
                << "): " << cond.utf8_string() << ": " << msg.utf8_string();
}

bool ListingOnly(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--gtest_list_tests") return true;
  }
  return false;
}

}  // namespace

// Pumps before checking and checks before looking at the clock, so even a zero timeout gets one
// round and one test of done(), and a condition met in the last round still counts.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    PumpEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    GetRecoveryApp().UiMessageThread().WaitForMessage(std::chrono::milliseconds(2));
  }
}

void PumpEvents() {
  GetRecoveryApp().UiMessageThread().DispatchPending();
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (loop != nullptr) loop->YieldFor(wxEVT_CATEGORY_ALL);
}

void PumpFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  // The timeout is a second longer than the wait, so the condition is what normally ends it: for
  // 50 ms, the condition holds at 50 and the timeout would come at about 1050.
  PumpUntil([end] { return std::chrono::steady_clock::now() >= end; }, duration + std::chrono::seconds(1));
}

void ShowOnScreen(wxWindow* window) {
  // GTK's "map-event" comes when the display reports the window mapped.
  using Callback = void (*)();
  using SignalConnect = unsigned long (*)(void* instance, const char* signal, Callback handler, void* data,
                                          void* destroy, int flags);
  using HandlerDisconnect = void (*)(void* instance, unsigned long id);
  // Looked up at run time, so nothing here needs GTK's headers; when either symbol is missing, the
  // function just shows the window and pumps one round.
  const auto connect = reinterpret_cast<SignalConnect>(::dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
  const auto disconnect = reinterpret_cast<HandlerDisconnect>(::dlsym(RTLD_DEFAULT, "g_signal_handler_disconnect"));
  const auto onMap = [](void* /*widget*/, void* /*event*/, void* data) -> int {
    *static_cast<bool*>(data) = true;
    return 0;  // the toolkit's own handlers run as well
  };
  bool mapped = false;
  void* widget = window->GetHandle();
  // A window already shown may send no further map event, and waiting for one would use up the
  // full ten seconds.
  const bool watch = !window->IsShown() && connect != nullptr && disconnect != nullptr && widget != nullptr;
  const unsigned long id =
      watch ? connect(widget, "map-event", reinterpret_cast<Callback>(+onMap), &mapped, nullptr, 0) : 0;
  window->Show();
  PumpEvents();
  if (id == 0) return;
  PumpUntil([&] { return mapped; }, std::chrono::seconds(10));
  // The handler writes to the local flag, so it must be gone before this function returns, whether
  // or not the event came.
  disconnect(widget, id);
}

ModalAnswerer::ModalAnswerer(std::function<int(wxDialog*)> answer) : answer_(std::move(answer)) { Register(); }

ModalAnswerer::~ModalAnswerer() { Unregister(); }

int ModalAnswerer::Enter(wxDialog* dialog) {
  ModalSeen seen;
  if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
    seen.kind = "message";
    seen.title = box->GetCaption().utf8_string();
    seen.message = MessageBoxText(*box).utf8_string();
    seen.style = box->GetMessageDialogStyle();
  } else if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) {
    seen.kind = "file";
    seen.title = chooser->GetMessage().utf8_string();
  } else {
    seen.kind = typeid(*dialog).name();
    seen.title = dialog->GetTitle().utf8_string();
  }
  // Recorded before answering, so the callback already finds this dialog in Seen(), and dialogs
  // opened from inside the callback are listed after it.
  seen_.push_back(seen);
  return answer_(dialog);
}

std::function<int(wxDialog*)> ChooseFile(const std::string& path, int other) {
  return [path, other](wxDialog* dialog) {
    if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) {
      chooser->SetPath(wxString::FromUTF8(path));
      return static_cast<int>(wxID_OK);
    }
    return other;
  };
}

void CallAfter(std::function<void()> action) { GetRecoveryApp().CallAfter(std::move(action)); }

std::string TestConfigHome() { return g_configHome; }

struct Watchdog::State {
  std::mutex mutex;
  std::condition_variable cancelled;
  bool done = false;
};

// The thread is detached and holds its own reference to the state, so it can wake up after the
// Watchdog is destroyed without touching freed memory.
Watchdog::Watchdog(std::chrono::milliseconds limit, std::string what) : state_(std::make_shared<State>()) {
  std::thread([state = state_, limit, what = std::move(what)] {
    std::unique_lock<std::mutex> lock(state->mutex);
    // The condition covers spurious wake-ups and a Watchdog destroyed before the thread begins to
    // wait; false means the limit passed with done still unset.
    if (!state->cancelled.wait_for(lock, limit, [&] { return state->done; })) {
      std::fprintf(stderr, "Watchdog: %s did not finish within %lld ms\n", what.c_str(),
                   static_cast<long long>(limit.count()));
      std::abort();
    }
  }).detach();
}

Watchdog::~Watchdog() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->done = true;
  state_->cancelled.notify_all();
}

void SendKey(wxWindow* window, int keyCode, int modifiers) {
  wxKeyEvent key(wxEVT_CHAR_HOOK);
  key.m_keyCode = keyCode;
  key.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
  key.m_altDown = (modifiers & wxMOD_ALT) != 0;
  key.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
  key.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(key);
}

bool ClickButton(wxWindow* dialog, int id) {
  auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
  // Processing the event directly would reach the handler of a disabled or hidden button too, so
  // that is ruled out here; a failed cast covers both a missing id and a window that is no button.
  if (button == nullptr || !button->IsEnabled() || !button->IsShown()) return false;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
  return true;
}

int main(int argc, char** argv) {
  // Listing the tests needs no display (InitGoogleTest removes the flag).
  const bool listing = ListingOnly(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  if (listing) return RUN_ALL_TESTS();

  // A private profile folder for the whole run.
  std::string pattern = (std::filesystem::temp_directory_path() / "scrivlet-uitest-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern is the folder's real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return 2;
  g_configHome = pattern;
  ::setenv("XDG_CONFIG_HOME", g_configHome.c_str(), 1);

  wxSetAssertHandler(FailOnToolkitAssertion);
  // wxEntry uses an instance set beforehand instead of creating one, and deletes it during its
  // cleanup.
  wxApp::SetInstance(new UiTestApp);
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  const int result = wxEntry(wxArgc, wxArgv);

  std::error_code ec;
  std::filesystem::remove_all(g_configHome, ec);
  return result;
}
