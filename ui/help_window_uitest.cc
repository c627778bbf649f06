// The help window is independent of the main dialog: opening it (Help
// button or F1, idle or scanning) returns at once, the main dialog keeps
// taking real clicks and keys (Stop, Close, Escape) while help is open,
// and ending the program closes help.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <wx/html/helpfrm.h>
#include <wx/uiaction.h>

#include "media/drive_a.h"
#include "res/resource.h"
#include "testing/main_dlg_test_access.h"
#include "testing/slow_source.h"
#include "testing/ui_test_support.h"
#include "ui/main_dlg.h"
#include "ui/recovery_app.h"

namespace {

using namespace std::chrono_literals;
using Access = MainDlgTestAccess;

// A disk whose every read takes a millisecond: a scan lasts seconds.
std::unique_ptr<SectorSource> SlowDisk() {
  return std::make_unique<SlowSource>(1ms, [](std::uint32_t, std::uint32_t) { return std::uint8_t{'a'}; });
}

wxWindow* ShownHelpWindow() {
  for (wxWindow* w : wxTopLevelWindows) {
    if (dynamic_cast<wxHtmlHelpFrame*>(w) != nullptr && w->IsShown()) return w;
  }
  return nullptr;
}

// Clicks the middle of `window` with the real pointer.
void RealClick(wxWindow* window) {
  wxUIActionSimulator input;
  input.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
  PumpFor(50ms);
  input.MouseClick();
}

TEST(HelpWindow, LeavesTheMainDialogAnsweringAndClosesWithTheProgram) {
  enum class End { Escape, CloseButton };
  const struct {
    const char* name;
    bool byF1;  // else the Help button
    bool scanning;
    End end;
  } cases[] = {
      {"Help button while scanning, then Stop and Escape", false, true, End::Escape},
      {"F1 while scanning, then Stop and Close", true, true, End::CloseButton},
      {"Help button when idle, then Close", false, false, End::CloseButton},
      {"F1 when idle, then Escape", true, false, End::Escape},
  };
  SetDriveASourceFactoryForTesting(SlowDisk);
  CRecoveryApp& app = GetRecoveryApp();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Watchdog watchdog(60s, c.name);
    bool helpReturned = false;
    bool helpReturnedFirst = false;
    bool helpShown = false;
    bool stopTaken = false;
    bool endTaken = false;
    CallAfter([&] {
      auto* dlg = dynamic_cast<CMainDlg*>(app.GetTopWindow());
      ASSERT_NE(dlg, nullptr);
      if (c.scanning) {
        Access::OutputPath(*dlg) = TestConfigHome() + "/help-scan.txt";
        ASSERT_TRUE(ClickButton(dlg, IDC_START));
      }
      // Runs once the help is up, from whatever loop runs then.
      CallAfter([&, dlg] {
        helpReturnedFirst = helpReturned;
        PumpUntil([] { return ShownHelpWindow() != nullptr; }, 10s);
        wxWindow* help = ShownHelpWindow();
        helpShown = help != nullptr;
        if (help != nullptr) help->SetSize(0, 0, 400, 300);  // clear of the main dialog's buttons
        // A window manager places help as it likes, and may be slow to move
        // it: the main dialog goes on top, as a user's click would put it.
        dlg->Raise();
        PumpFor(300ms);
        if (c.scanning) {
          RealClick(dlg->FindWindow(IDC_START));  // Stop
          stopTaken = PumpUntil([&] { return Access::Worker(*dlg) == nullptr; }, 10s);
        }
        if (c.end == End::Escape) {
          RealClick(dlg->FindWindow(IDC_OUTPUT));  // the keyboard to the main dialog
          PumpFor(50ms);
          wxUIActionSimulator keys;
          keys.Char(WXK_ESCAPE);
        } else {
          RealClick(dlg->FindWindow(IDOK));
        }
        endTaken = PumpUntil([dlg] { return !dlg->IsModal(); }, 10s);
        if (!endTaken) {
          // The main dialog took nothing: get out so that the run goes on.
          app.WinHelp(0, HELP_QUIT);
          SendKey(dlg, WXK_ESCAPE);
        }
      });
      if (c.byF1) {
        SendKey(dlg, WXK_F1);
      } else {
        ASSERT_TRUE(ClickButton(dlg, IDC_HELP_BUTTON));
      }
      helpReturned = true;
    });
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_TRUE(helpReturnedFirst) << "opening help returned only after the help window closed";
    EXPECT_TRUE(helpShown);
    if (c.scanning) { EXPECT_TRUE(stopTaken) << "Stop, clicked while help was open, was not taken"; }
    EXPECT_TRUE(endTaken) << "the main dialog did not end while help was open";
    PumpEvents();
    EXPECT_EQ(ShownHelpWindow(), nullptr) << "help outlived the program";
  }
  SetDriveASourceFactoryForTesting(nullptr);
}

// The help window destroyed from outside (xdotool windowclose, a window
// manager) goes as by its close box; the program runs on and shows help
// again when asked.
TEST(HelpWindow, DestroyedFromOutsideClosesAndOpensAgain) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  Watchdog watchdog(30s, "the help window destroyed from outside");
  CRecoveryApp& app = GetRecoveryApp();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    app.WinHelp(0, HELP_CONTENTS);
    ASSERT_TRUE(PumpUntil([] { return ShownHelpWindow() != nullptr; }, 10s));
    PumpFor(100ms);
    const std::string command = "xdotool search --all --onlyvisible --pid " + std::to_string(::getpid()) +
                                " --name '^Help' windowclose >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(PumpUntil([] { return ShownHelpWindow() == nullptr; }, 10s));
    PumpFor(200ms);  // requests still on their way to the destroyed window fail harmlessly
  }
  app.WinHelp(0, HELP_QUIT);
  PumpEvents();
}

}  // namespace
