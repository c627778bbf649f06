// SIGTERM, SIGHUP and SIGINT, and the main window destroyed from outside
// (as a crashing window manager or `xdotool windowclose` does), end the
// program as its close box does, in any state: idle, scanning, or with a
// dialog open above the main window. A running scan stops after its current
// sector and keeps what it recovered, and the settings are saved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <wx/dialog.h>

#include "app/recovery_app.h"
#include "media/drive_a.h"
#include "platform/gui/progress_ctrl.h"
#include "platform/registry_profile.h"
#include "testing/slow_source.h"
#include "testing/temp_dir.h"
#include "testing/stamped_image.h"
#include "res/resource.h"
#include "ui/main_dlg.h"
#include "ui/main_dlg_test_access.h"
#include "ui/ui_test_support.h"

namespace {

using namespace std::chrono_literals;
using Access = MainDlgTestAccess;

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

enum class Open { Nothing, AboutBox, AdvancedOptions, FileChooser };

// Destroys the main window's native window from outside the toolkit.
constexpr int kDestroyWindow = 0;

void End(int how) {
  if (how != kDestroyWindow) {
    std::raise(how);
    return;
  }
  const std::string command = "xdotool search --onlyvisible --pid " + std::to_string(::getpid()) +
                              " --name '^Scrivlet \\(BETA' windowclose >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(ProgramEnding, AsTheCloseBoxDoesSavingTheSettingsAndKeepingTheOutput) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  const struct {
    const char* name;
    int how;  // a signal, or kDestroyWindow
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
      {"window destroyed, idle", kDestroyWindow, false, Open::Nothing},
      {"window destroyed, scanning", kDestroyWindow, true, Open::Nothing},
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
    CallAfter([&] {
      auto* dlg = dynamic_cast<CMainDlg*>(app.GetTopWindow());
      ASSERT_NE(dlg, nullptr);
      static_cast<RecoverySettings&>(app).MaxDirtyness = 9;  // changed while the program runs
      if (c.scanning) {
        Access::OutputPath(*dlg) = output;
        ASSERT_TRUE(ClickButton(dlg, IDC_START));
        PumpUntil([&] { return Access::Progress(*dlg)->GetPos() >= 2; });
      }
      // Raised from inside the dialog that is open, once it is.
      CallAfter([&] {
        PumpUntil([&] { return c.open == Open::Nothing || wxTopLevelWindows.size() > 1; }, 10s);
        End(c.how);
      });
      switch (c.open) {
        case Open::Nothing: break;
        case Open::AboutBox: dlg->SendSysCommand(IDM_ABOUTBOX); break;
        case Open::AdvancedOptions: ClickButton(dlg, IDC_ADVANCED); break;
        case Open::FileChooser: ClickButton(dlg, IDC_SELECT_OUTPUT); break;
      }
    });
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_EQ(SavedSettings().MaxDirtyness, 9);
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
