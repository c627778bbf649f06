// SIGTERM, SIGHUP and SIGINT, and the main window destroyed from outside
// (as a crashing window manager or `xdotool windowclose` does), end the
// program as its close box does, in any state: idle, scanning, or with a
// dialog open above the main window. A running scan stops after its current
// sector and keeps what it recovered, and the settings are saved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textentry.h>

#include "media/drive_a.h"
#include "platform/gui/message_box.h"
#include "platform/gui/modal_dialogs.h"
#include "platform/gui/progress_ctrl.h"
#include "platform/registry_profile.h"
#include "res/resource.h"
#include "testing/main_dlg_test_access.h"
#include "testing/slow_source.h"
#include "testing/stamped_image.h"
#include "testing/temp_dir.h"
#include "testing/ui_test_support.h"
#include "ui/main_dlg.h"
#include "ui/recovery_app.h"

namespace {

using namespace std::chrono_literals;
using Access = MainDlgTestAccess;
using ::testing::AnyOf;
using ::testing::Each;

// A disk of words whose every read takes a millisecond: a whole scan takes
// seconds, so a signal always comes in the middle of it.
std::unique_ptr<SectorSource> SlowDisk() {
  return std::make_unique<SlowSource>(1ms, [](std::uint32_t, std::uint32_t i) {
    return static_cast<std::uint8_t>(i % 6 == 5 ? ' ' : 'a' + i % 5);
  });
}

RecoverySettings SavedSettings() {
  RegistryProfile profile;
  profile.SetRegistryKey("Halvorn");
  profile.SetProfileName("Scrivlet");
  RecoverySettings s;
  s.MaxDirtyness = -1;
  LoadRecoverySettings(profile, s);
  return s;
}

// What is open above the main dialog when the program is told to end.
enum class Open {
  Nothing,
  AboutBox,
  AdvancedOptions,
  FileChooser,
  MessageBox,         // the program's own (with an icon)
  ToolkitMessageBox,  // GTK's, which GTK runs in a loop of its own
  AdvancedAndItsMessage,  // Advanced Options with a number refused: two dialogs
};

// Destroys the main window's native window from outside the toolkit.
constexpr int kDestroyWindow = 0;
// Destroys every window of the program, the dialogs above the main one too.
constexpr int kDestroyAllWindows = -1;

void End(int how) {
  if (how > 0) {
    std::raise(how);
    return;
  }
  const std::string which = how == kDestroyWindow ? "'^Scrivlet \\(BETA'" : ".";
  const std::string command = "xdotool search --all --onlyvisible --pid " + std::to_string(::getpid()) +
                              " --name " + which + " windowclose %@ >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// Calls `end` from inside the innermost dialog's run once it is up.
std::function<void()> FromInside(std::function<void()> end) {
  return [end = std::move(end)] {
    PumpUntil([] {
      wxDialog* top = ModalDialogs::Get().Innermost();
      return top != nullptr && (top->IsShown() || dynamic_cast<wxMessageDialog*>(top) != nullptr);
    }, 10s);
    end();
  };
}

// How the dialogs above the main one ended, as each ended (GTK's own
// message box keeps no code and is left out).
class EndingsAbove : public wxModalDialogHook {
 public:
  EndingsAbove() { Register(); }
  ~EndingsAbove() override { Unregister(); }
  const std::vector<int>& Codes() const { return codes_; }

 protected:
  int Enter(wxDialog*) override { return wxID_NONE; }
  void Exit(wxDialog* dialog) override {
    if (dynamic_cast<CMainDlg*>(dialog) == nullptr && dynamic_cast<wxMessageDialog*>(dialog) == nullptr) {
      codes_.push_back(dialog->GetReturnCode());
    }
  }

 private:
  std::vector<int> codes_;
};

// Opens `open` above the main dialog `dlg` and calls `end` from inside the
// run of the innermost dialog it opens (from the main dialog's when none).
void OpenThenEnd(CMainDlg* dlg, Open open, const std::function<void()>& end) {
  if (open == Open::AdvancedAndItsMessage) {
    // From inside Advanced Options: a word length it refuses, then OK.
    CallAfter(FromInside([end] {
      wxDialog* advanced = ModalDialogs::Get().Innermost();
      dynamic_cast<wxTextEntry*>(advanced->FindWindow(IDC_MAX_WORD_LENGTH))->ChangeValue("0");
      CallAfter(FromInside(end));
      ClickButton(advanced, IDOK);
    }));
    ClickButton(dlg, IDC_ADVANCED);
    return;
  }
  CallAfter(open == Open::Nothing ? end : FromInside(end));
  switch (open) {
    case Open::AboutBox: dlg->SendSysCommand(IDM_ABOUTBOX); break;
    case Open::AdvancedOptions: ClickButton(dlg, IDC_ADVANCED); break;
    case Open::FileChooser: ClickButton(dlg, IDC_SELECT_OUTPUT); break;
    case Open::MessageBox: MessageBoxA(dlg, "Please choose an output file first.", "Notice", MB_ICONERROR); break;
    case Open::ToolkitMessageBox: MessageBoxA(dlg, "A box that GTK runs.", "Notice", MB_OK); break;
    default: break;
  }
}

TEST(ProgramEnding, AsTheCloseBoxDoesSavingTheSettingsAndKeepingTheOutput) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  const struct {
    const char* name;
    int how;  // a signal, kDestroyWindow or kDestroyAllWindows
    bool scanning;
    Open open;
  } cases[] = {
      {"SIGTERM, idle", SIGTERM, false, Open::Nothing},
      {"SIGTERM, scanning", SIGTERM, true, Open::Nothing},
      {"SIGHUP, scanning", SIGHUP, true, Open::Nothing},
      {"SIGINT, scanning", SIGINT, true, Open::Nothing},
      {"SIGHUP, scanning, About box open", SIGHUP, true, Open::AboutBox},
      {"SIGTERM, Advanced Options open", SIGTERM, false, Open::AdvancedOptions},
      {"SIGTERM, file chooser open", SIGTERM, false, Open::FileChooser},
      {"SIGTERM, the toolkit's own message box open", SIGTERM, false, Open::ToolkitMessageBox},
      {"SIGTERM, Advanced Options and its message open", SIGTERM, false, Open::AdvancedAndItsMessage},
      {"window destroyed, idle", kDestroyWindow, false, Open::Nothing},
      {"window destroyed, scanning", kDestroyWindow, true, Open::Nothing},
      {"window destroyed, About box open", kDestroyWindow, false, Open::AboutBox},
      {"window destroyed, scanning, About box open", kDestroyWindow, true, Open::AboutBox},
      {"window destroyed, Advanced Options open", kDestroyWindow, false, Open::AdvancedOptions},
      {"window destroyed, file chooser open", kDestroyWindow, false, Open::FileChooser},
      {"window destroyed, message box open", kDestroyWindow, false, Open::MessageBox},
      {"window destroyed, the toolkit's own message box open", kDestroyWindow, false, Open::ToolkitMessageBox},
      {"window destroyed, Advanced Options and its message open", kDestroyWindow, false,
       Open::AdvancedAndItsMessage},
      {"every window destroyed, scanning, About box open", kDestroyAllWindows, true, Open::AboutBox},
      {"every window destroyed, Advanced Options and its message open", kDestroyAllWindows, false,
       Open::AdvancedAndItsMessage},
  };
  SetDriveASourceFactoryForTesting(SlowDisk);
  CRecoveryApp& app = GetRecoveryApp();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Watchdog watchdog(30s, std::string("ending on ") + c.name);
    ScopedTempDir dir;
    const std::string output = dir / "recovered.txt";
    std::filesystem::remove(TestConfigHome() + "/Halvorn/Scrivlet.reg");
    ModalAnswerer letThemRun([](wxDialog*) { return wxID_NONE; });
    EndingsAbove above;
    CallAfter([&] {
      auto* dlg = dynamic_cast<CMainDlg*>(app.GetTopWindow());
      ASSERT_NE(dlg, nullptr);
      static_cast<RecoverySettings&>(app).MaxDirtyness = 9;  // changed while the program runs
      if (c.scanning) {
        Access::OutputPath(*dlg) = output;
        ASSERT_TRUE(ClickButton(dlg, IDC_START));
        PumpUntil([&] { return Access::Progress(*dlg)->GetPos() >= 2; });
      }
      OpenThenEnd(dlg, c.open, [&] { End(c.how); });
    });
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_EQ(SavedSettings().MaxDirtyness, 9);
    // Cancelled; a dialog whose own window went too ends as by its close box.
    EXPECT_THAT(above.Codes(), Each(AnyOf(wxID_CANCEL, IDCANCEL)));
    if (c.open != Open::Nothing && c.open != Open::ToolkitMessageBox) { EXPECT_FALSE(above.Codes().empty()); }
    if (c.scanning) {
      // The banner and the tracks read before the stop; not the whole disk.
      const std::size_t size = ReadWholeFile(output).size();
      EXPECT_GT(size, 63u + 2 * 18 * 512 - 1024);
      EXPECT_LT(size, 63u + 2880 * 512) << "the scan was stopped, not run to its end";
    }
    static_cast<RecoverySettings&>(app) = RecoverySettings{};
  }
  SetDriveASourceFactoryForTesting(nullptr);
}

}  // namespace
