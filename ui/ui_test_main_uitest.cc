// The window tests' main program: Google Test inside a running toolkit. The
// application object is a CRecoveryApp whose run is the test run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <typeinfo>

#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "app/recovery_app.h"
#include "ui/ui_test_support.h"

namespace {

// Set by main before the toolkit starts; stays empty when tests are only listed.
std::string g_configHome;

class UiTestApp : public CRecoveryApp {
 public:
  // Runs the tests in place of the main loop, so a loop is made the active one for PumpEvents to
  // find. The return value becomes wxEntry's.
  int OnRun() override {
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    return RUN_ALL_TESTS();
  }
};

bool ListingOnly(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--gtest_list_tests") return true;
  }
  return false;
}

}  // namespace

// The condition is checked after each pump and before the deadline, so it gets one try even with a
// zero timeout.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    PumpEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    GetRecoveryApp().UiMessageThread().WaitForMessage(std::chrono::milliseconds(2));
  }
}

// Work arrives by two ways, the toolkit's event loop and the application's own message queue, and
// both are served here.
void PumpEvents() {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (loop != nullptr) loop->YieldFor(wxEVT_CATEGORY_ALL);
  GetRecoveryApp().UiMessageThread().DispatchPending();
}

void PumpFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  // The timeout is a second longer, so the condition is what normally ends the wait.
  PumpUntil([end] { return std::chrono::steady_clock::now() >= end; }, duration + std::chrono::seconds(1));
}

ModalAnswerer::ModalAnswerer(std::function<int(wxDialog*)> answer) : answer_(std::move(answer)) { Register(); }

ModalAnswerer::~ModalAnswerer() { Unregister(); }

int ModalAnswerer::Enter(wxDialog* dialog) {
  ModalSeen seen;
  if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
    seen.kind = "message";
    seen.title = box->GetCaption().utf8_string();
    seen.message = box->GetMessage().utf8_string();
    seen.style = box->GetMessageDialogStyle();
  } else if (dynamic_cast<wxFileDialog*>(dialog) != nullptr) {
    seen.kind = "file";
    seen.title = dialog->GetTitle().utf8_string();
  } else {
    seen.kind = typeid(*dialog).name();
    seen.title = dialog->GetTitle().utf8_string();
  }
  // Recorded before the answer is worked out, so the dialog is on record even while the answer
  // function is still running.
  seen_.push_back(seen);
  return answer_(dialog);
}

std::function<int(wxDialog*)> ChooseFile(const std::string& path, int other) {
  // Holds copies, because the function is called after ChooseFile has returned.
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

int main(int argc, char** argv) {
  // Listing the tests needs no display (InitGoogleTest removes the flag).
  const bool listing = ListingOnly(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  if (listing) return RUN_ALL_TESTS();

  // A private profile folder for the whole run.
  std::string pattern = (std::filesystem::temp_directory_path() / "scrivlet-uitest-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters, so the pattern becomes the folder's
  // path.
  if (::mkdtemp(pattern.data()) == nullptr) return 2;
  g_configHome = pattern;
  ::setenv("XDG_CONFIG_HOME", g_configHome.c_str(), 1);

  // Must come before wxEntry, which runs this object's OnRun and deletes it at the end.
  wxApp::SetInstance(new UiTestApp);
  // The toolkit gets the program name alone, so it does not parse the test arguments.
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  const int result = wxEntry(wxArgc, wxArgv);

  std::error_code ec;
  // The overload with an error code does not throw, so a failed clean-up leaves the test result as
  // it is.
  std::filesystem::remove_all(g_configHome, ec);
  return result;
}
