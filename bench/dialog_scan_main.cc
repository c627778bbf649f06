// scrivlet-dialog-bench [RUNS]: times full scans of the bundled 1.44 MB
// sample disk through the real main dialog, run modally as the program runs
// it, with the show-advanced box unchecked (one status text, the summary)
// and checked (2,880 status texts and the summary), RUNS times each
// (default 5, after one warm-up scan each), alternating. A scan is timed
// from the Start press to the end of the done notification's handling.
// Needs a display: bench/dialog_scan.sh runs it under Xvfb.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include "media/drive_a.h"
#include "res/resource.h"
#include "tools/gui/choose_output_hook.h"
#include "ui/main_dlg.h"
#include "ui/recovery_app.h"

namespace {

using Clock = std::chrono::steady_clock;

void Click(wxWindow* dialog, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(dialog->FindWindow(id));
  dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
}

// The main dialog, telling when a scan has been wound up.
class TimedDlg : public CMainDlg {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SCAN_STATUS) ++statuses;
    const LRESULT result = CMainDlg::WindowProc(message, wParam, lParam);
    if (message == WM_SCAN_DONE && onDone) onDone();
    return result;
  }
  std::function<void()> onDone;
  int statuses = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

class BenchApp : public CRecoveryApp {
 public:
  explicit BenchApp(int runs) : runs_(runs) {}

  int OnRun() override {
    const std::string sample = std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-disk";
    DriveAConfig drive;
    drive.path = sample + ".img";
    ConfigureDriveA(drive);
    const std::string out = (std::filesystem::temp_directory_path() / "scrivlet-dialog-bench.txt").string();
    static_cast<RecoverySettings&>(*this) = RecoverySettings{};

    TimedDlg dlg;
    dlg.onDone = [&] {
      const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
      if (scan_ >= 2) (checked_ ? on_ : off_).push_back(seconds);  // the first two warm up
      if (expectedStatuses_ != dlg.statuses) {
        std::fprintf(stderr, "unexpected status count %d (wanted %d)\n", dlg.statuses, expectedStatuses_);
        failed_ = true;
      }
      ++scan_;
      if (scan_ < 2 + 2 * runs_) {
        CallAfter([&] { StartScan(dlg); });
      } else {
        dlg.EndModal(IDCANCEL);
      }
    };
    CallAfter([&] {
      ChooseOutput choose(out);
      Click(&dlg, IDC_SELECT_OUTPUT);
      StartScan(dlg);
    });
    dlg.DoModal();
    std::filesystem::remove(out);

    std::printf("Full scans of samples/damaged-disk.img (every sector read) through the main dialog, %d runs each\n",
                runs_);
    Report("show advanced off (1 status text)", off_);
    Report("show advanced on (2,881 status texts)", on_);
    std::printf("ratio on / off (medians): %.2f\n", Median(on_) / Median(off_));
    return failed_ ? 1 : 0;
  }

 private:
  void StartScan(TimedDlg& dlg) {
    checked_ = scan_ % 2 == 1;
    dynamic_cast<wxCheckBox*>(dlg.FindWindow(IDC_SHOW_ADVANCED))->SetValue(checked_);
    dlg.statuses = 0;
    expectedStatuses_ = checked_ ? 2881 : 1;
    started_ = Clock::now();
    Click(&dlg, IDC_START);
  }

  static void Report(const char* what, const std::vector<double>& times) {
    std::printf("%-40s median %.3f s  min %.3f s  max %.3f s\n", what, Median(times),
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
  }

  int runs_;
  int scan_ = 0;
  bool checked_ = false;
  bool failed_ = false;
  int expectedStatuses_ = 0;
  Clock::time_point started_;
  std::vector<double> off_;
  std::vector<double> on_;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  wxApp::SetInstance(new BenchApp(runs));
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  return wxEntry(wxArgc, wxArgv);
}
