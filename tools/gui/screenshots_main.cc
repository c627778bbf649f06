// scrivlet-screenshots OUTDIR: shows the program's windows one after the
// other on the current X display and saves a picture of each into OUTDIR:
// main-idle.png, main-scanning.png, sector-map.png (during the scan),
// main-done.png, drive-a.png, about.png, help.png.
// The scan reads the bundled sample disk, slowed down so that a picture can
// be taken while it runs. Needs ImageMagick's `import`. Run it through
// tools/screenshots.sh, which provides a private X display.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/modalhook.h>

#include "media/drive_a.h"
#include "media/raw_image_source.h"
#include "res/resource.h"
#include "testing/main_dlg_test_access.h"
#include "tools/gui/choose_output_hook.h"
#include "ui/about_dlg.h"
#include "ui/drive_a_dlg.h"
#include "ui/main_dlg.h"
#include "ui/recovery_app.h"
#include "ui/sector_map_dlg.h"

namespace {

using namespace std::chrono_literals;

// OnRun sets this to 0 once the pictures of the running scan are taken, so that the rest goes at
// full speed. It is atomic so that reads on another thread may see the change, and each read loads
// it afresh.
std::atomic<int> g_readDelayUs{1500};

// The sample disk, each read slowed by g_readDelayUs.
class SlowImage : public SectorSource {
 public:
  explicit SlowImage(std::unique_ptr<SectorSource> image) : image_(std::move(image)) {}
  DiskGeometry Geometry() const override { return image_->Geometry(); }
  SectorStatus ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector, int attempt,
                          std::uint8_t* out) override {
    std::this_thread::sleep_for(std::chrono::microseconds(g_readDelayUs.load()));
    return image_->ReadSector(cylinder, head, sector, attempt, out);
  }

 private:
  std::unique_ptr<SectorSource> image_;
};

// Stands in for a running event loop: handles wx events, then the application's own queue of UI
// messages, until the time is up. It needs an active event loop, which OnRun sets up.
void Pump(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) {
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
    GetRecoveryApp().UiMessageThread().DispatchPending();
    std::this_thread::sleep_for(2ms);
  }
}

// Repaints the window and lets it settle before measuring it. The picture is cut out of the whole
// screen, for example 760x520+100+50, so whatever lies over the window shows in it too.
bool Shoot(wxWindow* window, const std::string& file) {
  window->Refresh();
  window->Update();
  Pump(300ms);
  const wxRect r = window->GetScreenRect();
  const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" +
                              std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                              " +repage '" + file + "'";
  const bool ok = std::system(command.c_str()) == 0;
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
  return ok;
}

// The handler runs inside this call, so its work on this thread is done on return. The dialog must
// have a child with this id.
void Click(wxWindow* dialog, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(dialog->FindWindow(id));
  dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
}

class ScreenshotApp : public CRecoveryApp {
 public:
  explicit ScreenshotApp(std::string outDir) : outDir_(std::move(outDir)) {}

  int OnRun() override {
    // This loop is never run, only made active, because Pump calls on the active loop to yield.
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    const std::string sample = std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-disk.img";
    // Has to be in place before Start is clicked, so that the scan reads the slowed sample.
    SetDriveASourceFactoryForTesting([sample] {
      return std::make_unique<SlowImage>(RawImageSource::Open(sample, {}, nullptr, nullptr));
    });
    bool ok = true;

    CMainDlg dlg;
    if (!dlg.Create()) return 1;
    dlg.Show();
    Pump(500ms);
    ok &= Shoot(&dlg, outDir_ + "/main-idle.png");

    {
      // The hook lives only for this one click, which opens the file chooser.
      ChooseOutput choose(outDir_ + "/recovered-sample.txt");
      Click(&dlg, IDC_SELECT_OUTPUT);
    }
    dynamic_cast<wxCheckBox*>(dlg.FindWindow(IDC_SHOW_ADVANCED))->SetValue(true);
    CSectorMapDlg map;
    // Opened before the scan starts, so that it is already on screen when its picture is due.
    map.ShowMap(MainDlgTestAccess::Map(dlg));
    Click(&dlg, IDC_START);
    Pump(2500ms);
    ok &= Shoot(&dlg, outDir_ + "/main-scanning.png");
    ok &= Shoot(&map, outDir_ + "/sector-map.png");
    map.Hide();

    g_readDelayUs = 0;
    // The button's label tells when the scan is over: it reads "&Start" again. Pumping while
    // waiting lets the messages through that change it.
    auto* start = dlg.FindWindow(IDC_START);
    while (start->GetLabel() != "&Start") Pump(20ms);
    ok &= Shoot(&dlg, outDir_ + "/main-done.png");

    CDriveADlg driveA(nullptr);
    driveA.m_strSource = "samples/damaged-text.imd";
    driveA.m_bKeepDamaged = TRUE;
    driveA.m_strEncoding = "auto";
    if (driveA.Create()) {
      driveA.Show();
      Pump(300ms);
      ok &= Shoot(&driveA, outDir_ + "/drive-a.png");
      driveA.Hide();
    }

    CAboutDlg about;
    if (about.Create()) {
      about.Show();
      Pump(300ms);
      ok &= Shoot(&about, outDir_ + "/about.png");
      about.Hide();
    }

    // Alone on the screen: beside the main window it would be narrowed.
    dlg.Hide();
    WinHelp(HID_BASE_RESOURCE + IDD_MAIN, HELP_CONTEXT);
    Pump(300ms);
    // WinHelp hands back no window, so the help frame is looked up by type among all top-level
    // windows, then given a fixed size for the picture.
    for (wxWindow* w : wxTopLevelWindows) {
      if (dynamic_cast<wxHtmlHelpFrame*>(w) != nullptr && w->IsShown()) {
        w->SetSize(760, 520);
        ok &= Shoot(w, outDir_ + "/help.png");
      }
    }
    WinHelp(0, HELP_QUIT);
    // The scan's text output was only needed to let it run; the pictures are what stays.
    std::remove((outDir_ + "/recovered-sample.txt").c_str());
    // A failed picture does not stop the others, but it does turn the exit code to 1.
    return ok ? 0 : 1;
  }

 private:
  std::string outDir_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scrivlet-screenshots OUTDIR\n");
    return 2;
  }
  // wxEntry uses the application object set here, and wxWidgets deletes it at the end.
  wxApp::SetInstance(new ScreenshotApp(argv[1]));
  // Only the program name is passed on, so wxWidgets does not try to parse OUTDIR as an argument
  // of its own.
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  return wxEntry(wxArgc, wxArgv);
}
