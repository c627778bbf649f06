// Closing the main dialog while a scan runs: the worker is asked to stop,
// the window goes away only after the worker has ended, and nothing hangs,
// whenever the close comes and whatever the worker is doing at that moment.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <wx/checkbox.h>

#include "media/drive_a.h"
#include "res/resource.h"
#include "testing/main_dlg_test_access.h"
#include "testing/slow_source.h"
#include "testing/stamped_image.h"
#include "testing/ui_test_support.h"
#include "ui/main_dlg.h"

using namespace std::chrono_literals;


namespace {

using Access = MainDlgTestAccess;

// A disk of letters and spaces whose every read takes `perRead`.
std::unique_ptr<SectorSource> SlowDisk(std::chrono::microseconds perRead) {
  return std::make_unique<SlowSource>(perRead, [](std::uint32_t sector, std::uint32_t i) {
    return static_cast<std::uint8_t>((i + sector) % 7 == 0 ? ' ' : 'a' + (i % 26));
  });
}

// Notes the worker's state when the window is hidden.
class WatchedMainDlg : public CMainDlg {
 public:
  bool Show(bool show) override {
    if (!show && IsShown()) {
      CWinThread* worker = Access::Worker(*this);
      hiddenWhileWorkerRan = worker != nullptr && !worker->HasEnded();
      hiddenAfterStopRequest = worker != nullptr && Access::StopFlag(*this).load() == 1;
      ++hides;
    }
    return CMainDlg::Show(show);
  }
  bool hiddenWhileWorkerRan = false;
  bool hiddenAfterStopRequest = false;
  int hides = 0;
};

enum class CloseBy { Escape, CloseBox, WindowMenu };

const char* Name(CloseBy how) {
  switch (how) {
    case CloseBy::Escape: return "Escape";
    case CloseBy::CloseBox: return "close box";
    case CloseBy::WindowMenu: return "window menu Close";
  }
  return "";
}

class MainDlgCloseTest : public ::testing::Test {
 protected:
  void TearDown() override { SetDriveASourceFactoryForTesting(nullptr); }

  // Runs the dialog modally, starts a scan, waits `delay` and closes it;
  // counts the closes that came while the worker ran.
  void CloseDuringScan(CloseBy how, std::chrono::microseconds delay, bool showAdvanced) {
    SCOPED_TRACE(std::string(Name(how)) + " after " + std::to_string(delay.count()) + " us, show advanced " +
                 (showAdvanced ? "on" : "off"));
    Watchdog watchdog(15s, "closing the main dialog during a scan");
    WatchedMainDlg dlg;
    Access::OutputPath(dlg) = dir_ / "out.txt";
    bool closeButtonEnabled = true;
    bool scanning = false;
    CallAfter([&] {
      Access::ShowAdvanced(dlg)->SetValue(showAdvanced);
      ASSERT_TRUE(ClickButton(&dlg, IDC_START));
      const auto end = std::chrono::steady_clock::now() + delay;
      while (std::chrono::steady_clock::now() < end) PumpEvents();
      scanning = Access::Worker(dlg) != nullptr;
      closeButtonEnabled = ClickButton(&dlg, IDOK);
      switch (how) {
        case CloseBy::Escape: SendKey(&dlg, WXK_ESCAPE); break;
        case CloseBy::CloseBox: dlg.Close(); break;
        case CloseBy::WindowMenu: dlg.SendSysCommand(SC_CLOSE); break;
      }
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.hides, 1);
    EXPECT_FALSE(dlg.hiddenWhileWorkerRan);
    if (scanning) {
      EXPECT_FALSE(closeButtonEnabled);
      EXPECT_TRUE(dlg.hiddenAfterStopRequest);
    }
    // The done notification may still arrive before the object goes.
    EXPECT_TRUE(Access::Worker(dlg) == nullptr || Access::Worker(dlg)->HasEnded());
    if (scanning) ++closedDuringScan_;
  }

  ScopedTempDir dir_;
  int closedDuringScan_ = 0;
};

TEST_F(MainDlgCloseTest, ClosingAtRandomMomentsWaitsForTheWorkerAndNeverHangs) {
  SetDriveASourceFactoryForTesting([] { return SlowDisk(100us); });
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> delayUs(0, 30000);
  const CloseBy ways[] = {CloseBy::Escape, CloseBy::CloseBox, CloseBy::WindowMenu};
  for (int round = 0; round < 45; ++round) {
    CloseDuringScan(ways[round % 3], std::chrono::microseconds(delayUs(random)), round % 4 != 3);
  }
  EXPECT_GT(closedDuringScan_, 40);
}

TEST_F(MainDlgCloseTest, ClosingWhileASlowReadIsUnderWayWaitsForThatRead) {
  // A drive that needs a quarter of a second for every sector.
  SetDriveASourceFactoryForTesting([] { return SlowDisk(250ms); });
  for (CloseBy how : {CloseBy::Escape, CloseBy::CloseBox}) {
    const auto before = std::chrono::steady_clock::now();
    CloseDuringScan(how, 50ms, true);
    // One read in progress, at most three attempts: well within a few reads.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  }
  EXPECT_EQ(closedDuringScan_, 2);
}

}  // namespace
