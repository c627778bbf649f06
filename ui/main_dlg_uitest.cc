/*
 * Drives a real main dialog with button clicks, key events and direct calls to its message
 * handlers, then checks its controls, worker and message counts. The fixture resets the
 * application's settings before creating its dialog and puts drive A back afterwards; the two
 * tests without it need special settings or resources in place before their own dialog exists. A
 * scan test installs a disk and an output path first, presses Start, and pumps events until the
 * dialog holds no worker. Modal boxes are answered by a ModalAnswerer, which must exist before the
 * click or command that opens them.
 */
#include "testing/main_dlg_test_access.h"
#include "ui/main_dlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "media/drive_a.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/progress_ctrl.h"
#include "platform/gui/static_icon.h"
#include "recovery/scan_worker.h"
#include "recovery/word_filter.h"
#include "res/resource.h"
#include "testing/fake_sector_source.h"
#include "testing/slow_source.h"
#include "testing/stamped_image.h"
#include "testing/temp_dir.h"
#include "testing/ui_test_support.h"
#include "ui/about_dlg.h"
#include "ui/recovery_app.h"

using namespace std::chrono_literals;


namespace {

using Access = MainDlgTestAccess;

// The main dialog, counting the worker's notifications as they arrive.
class RecordingMainDlg : public CMainDlg {
 public:
  // Counts before forwarding, so a test that sees the effect of a message also sees it counted.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SCAN_STEP) ++steps;
    if (message == WM_SCAN_STATUS) ++statuses;
    if (message == WM_SCAN_DONE) {
      ++dones;
      // Read before the base class handles the message, because the bar is back at 0 once the
      // dialog is idle: a full scan gives 160 here and 0 in ExpectIdleLook.
      progressAtDone = Access::Progress(*this)->GetPos();
    }
    return CMainDlg::WindowProc(message, wParam, lParam);
  }
  // Counts the attempt before choosing the outcome, so a start that fails counts too. A null
  // result is how the dialog learns that no thread could be started.
  std::unique_ptr<CWinThread> BeginWorker() override {
    ++workersStarted;
    return failThreadStart ? nullptr : CMainDlg::BeginWorker();
  }

  int steps = 0;
  int statuses = 0;
  int dones = 0;
  // The bar runs from 0 to 160, so -1 can only mean that no WM_SCAN_DONE has arrived.
  int progressAtDone = -1;
  int workersStarted = 0;
  bool failThreadStart = false;
};

// A disk of letters that takes its time over every read.
std::unique_ptr<SectorSource> SlowDisk(std::chrono::microseconds perRead) {
  return std::make_unique<SlowSource>(perRead, [](std::uint32_t, std::uint32_t) { return std::uint8_t{'a'}; });
}

void UseSlowDisk(std::chrono::microseconds perRead) {
  // The delay is captured by value because the factory is called after this function has returned.
  SetDriveASourceFactoryForTesting([perRead] { return SlowDisk(perRead); });
}

// The id must belong to a control of the dialog, since the result of FindWindow is used unchecked.
// The text keeps its mnemonic ampersand, hence comparisons with "&Start".
std::string Label(wxWindow* dialog, int id) { return dialog->FindWindow(id)->GetLabel().utf8_string(); }
bool Enabled(wxWindow* dialog, int id) { return dialog->FindWindow(id)->IsEnabled(); }

// Advanced, the show-advanced box, Close, Select Output File and Drive A.
constexpr int kScanLocked[] = {IDC_ADVANCED, IDC_SHOW_ADVANCED, IDOK, IDC_SELECT_OUTPUT, IDC_DRIVE_A};

class MainDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Assigns only the RecoverySettings part of the application object, which outlives each test;
    // without this, a setting changed by one test would carry over into the next. It comes before
    // Create so that the dialog starts from the defaults.
    static_cast<RecoverySettings&>(GetRecoveryApp()) = RecoverySettings{};
    ASSERT_TRUE(dlg_.Create());
    ShowOnScreen(&dlg_);
  }
  void TearDown() override {
    // The dialog waits for a worker still running when it goes.
    dlg_.Hide();
    // This also runs when a failed ASSERT ended the test before it could uninstall its own disk,
    // so the next test does not inherit it.
    ConfigureDriveA(DriveAConfig{});
    SetDriveASourceFactoryForTesting(nullptr);
  }

  bool Idle() { return Access::Worker(dlg_) == nullptr; }
  // The worker's messages are handled by this thread's event loop, so the wait has to pump events;
  // merely sleeping would never see the worker go.
  bool WaitForIdle() { return PumpUntil([this] { return Idle(); }); }
  std::string Panel() { return Access::Panel(dlg_)->GetValue().utf8_string(); }
  // Uses EXPECT throughout, so one call reports every difference. The stop flag belongs to the
  // idle state because the same dialog can scan again, and a flag left at 1 would concern that
  // next scan.
  void ExpectIdleLook() {
    EXPECT_EQ(Label(&dlg_, IDC_START), "&Start");
    for (int id : kScanLocked) EXPECT_TRUE(Enabled(&dlg_, id)) << id;
    EXPECT_EQ(Access::Progress(dlg_)->GetPos(), 0);
    EXPECT_FALSE(Access::Animation(dlg_)->IsPlaying());
    EXPECT_EQ(Access::Animation(dlg_)->CurrentFrame(), kIdleAnimationFrame);
    EXPECT_EQ(Access::StopFlag(dlg_).load(), 0);
  }

  // Members are destroyed in reverse order, so the dialog, which waits for its worker, goes before
  // the directory that worker may be writing to.
  ScopedTempDir dir_;
  RecordingMainDlg dlg_;
};

TEST_F(MainDlgTest, TemplatePlacesTheControlsInTabOrder) {
  struct Expected {
    int id;  // wxID_ANY for the group box and the label
    const char* kind;
    const char* text;
    // Dialog units, not pixels; the checks below convert them with the dialog's own font metrics.
    int x, y, w, h;
  };
  const Expected controls[] = {
      {IDC_ANIMATION, "animation", "", 7, 7, 170, 35},
      {wxID_ANY, "group", "Output", 10, 45, 270, 95},
      {wxID_ANY, "label", "&Output:", 15, 56, 30, 10},
      {IDC_OUTPUT_FILE, "label", "none chosen yet: Start asks for one", 47, 56, 223, 10},
      {IDC_OUTPUT, "edit", "", 15, 70, 255, 50},
      {IDC_SHOW_ADVANCED, "check", "S&how advanced information during scan", 15, 125, 150, 10},
      {IDC_DRIVE_A_TEXT, "label", nullptr, 10, 141, 270, 8},
      {IDC_PROGRESS, "progress", "", 10, 150, 270, 15},
      {IDC_HELP_BUTTON, "button", "&Help", 200, 13, 75, 15},
      {IDC_SELECT_OUTPUT, "button", "S&elect Output File", 200, 30, 75, 15},
      {IDC_DRIVE_A, "button", "&Drive A...", 30, 170, 55, 15},
      {IDC_START, "button", "&Start", 90, 170, 55, 15},
      {IDOK, "button", "&Close", 150, 170, 60, 14},
      {IDC_ADVANCED, "button", "&Advanced...", 215, 170, 60, 15},
  };
  // The child list is in creation order, which is also the tab order, so each child is compared
  // with the table row at the same index. A control added in the middle shifts every later row.
  const wxWindowList& children = dlg_.GetChildren();
  // Fatal on a mismatch, because the loop indexes the table once per child and would run past its
  // end.
  ASSERT_EQ(children.size(), std::size(controls));
  std::size_t i = 0;
  for (wxWindow* child : children) {
    const Expected& e = controls[i++];
    SCOPED_TRACE(e.kind + std::string(" ") + (e.text != nullptr ? e.text : "(what drive A: reads)"));
    // The group box and the plain label have no fixed id to compare.
    if (e.id != wxID_ANY) {
      EXPECT_EQ(child->GetId(), e.id);
    }
    // The first cast that succeeds decides, so a derived class counts as its base unless it is
    // tested earlier in the chain.
    const std::string kind = dynamic_cast<CAnimateCtrl*>(child) ? "animation"
                             : dynamic_cast<wxStaticBox*>(child) ? "group"
                             : dynamic_cast<wxStaticText*>(child) ? "label"
                             : dynamic_cast<wxTextCtrl*>(child)   ? "edit"
                             : dynamic_cast<wxCheckBox*>(child)   ? "check"
                             : dynamic_cast<CProgressCtrl*>(child) ? "progress"
                             : dynamic_cast<wxButton*>(child)     ? "button"
                                                                  : "other";
    EXPECT_EQ(kind, e.kind);
    // The panel's content is its value rather than its label. The drive A text has a null entry
    // because it depends on the drive.
    if (kind != "edit" && e.text != nullptr) {
      EXPECT_EQ(child->GetLabel().utf8_string(), e.text);
    }
    EXPECT_EQ(child->GetPosition(), dlg_.ConvertDialogToPixels(wxPoint(e.x, e.y)));
    if (kind == "animation") {
      // Without centring, the control takes the size of its clip, 170 x 35 pixels.
      EXPECT_EQ(child->GetSize(), wxSize(170, 35));
    } else if (kind == "check") {
      // As wide as the template says; at least as high (GTK's indicator may need more).
      const wxSize templ = dlg_.ConvertDialogToPixels(wxSize(e.w, e.h));
      EXPECT_EQ(child->GetSize().x, templ.x);
      EXPECT_GE(child->GetSize().y, templ.y);
    } else {
      EXPECT_EQ(child->GetSize(), dlg_.ConvertDialogToPixels(wxSize(e.w, e.h)));
    }
  }
  EXPECT_EQ(dlg_.GetTitle(), "Scrivlet (BETA .91b)");
  EXPECT_EQ(dlg_.GetClientSize(), dlg_.ConvertDialogToPixels(wxSize(287, 191)));
  auto* start = dynamic_cast<wxButton*>(dlg_.FindWindow(IDC_START));
  EXPECT_EQ(dlg_.GetDefaultItem(), start);
  EXPECT_FALSE(dlg_.HasFlag(wxMAXIMIZE_BOX));
  EXPECT_FALSE(dlg_.HasFlag(wxRESIZE_BORDER));
  EXPECT_TRUE(dlg_.HasFlag(wxMINIMIZE_BOX));
  auto* panel = Access::Panel(dlg_);
  EXPECT_TRUE(panel->IsMultiLine());
  EXPECT_FALSE(panel->IsEditable());
}

TEST_F(MainDlgTest, StartsIdleWithTheAboutItemAndAFullTrackRange) {
  ExpectIdleLook();
  EXPECT_FALSE(Access::ShowAdvanced(dlg_)->GetValue());
  EXPECT_EQ(Panel(), "");
  int lower = -1;
  int upper = -1;
  // Both variables start at -1, so a call that left them untouched would fail the checks.
  Access::Progress(dlg_)->GetRange(lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 160);
  // StepIt and SetPos return the position before the change: 0 before the step, then 1, which
  // shows that the step is 1. The second call also puts the bar back to 0.
  EXPECT_EQ(Access::Progress(dlg_)->StepIt(), 0);
  EXPECT_EQ(Access::Progress(dlg_)->SetPos(0), 1);  // a step is one track

  CMenu* menu = dlg_.GetSystemMenu(FALSE);
  ASSERT_NE(menu, nullptr);
  const auto& items = menu->Items();
  // Two standard items, a separator, four commands, a separator and About make nine. The check is
  // fatal because the lines below index the list.
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[0].id, SC_MINIMIZE);
  EXPECT_EQ(items[1].id, SC_CLOSE);
  EXPECT_EQ(items[2].flags, MF_SEPARATOR);
  EXPECT_EQ(items[3].text, "Sector &Map...");
  EXPECT_EQ(items[4].text, "&Open Recovered Text");
  EXPECT_EQ(items[5].text, "Open &Folder");
  EXPECT_EQ(items[6].text, "Cop&y Summary");
  EXPECT_EQ(items[7].flags, MF_SEPARATOR);
  // The About item last, as the program has always had it.
  EXPECT_EQ(items[8].flags, MF_STRING);
  EXPECT_EQ(items[8].id, 0x0010u);
  EXPECT_EQ(items[8].text, "&About Scrivlet...");
}

TEST_F(MainDlgTest, StartWithoutAPathAndTheChooserCancelledOnlyComplains) {
  // A marker text: a press that starts nothing must leave the previous summary standing.
  Access::Panel(dlg_)->ChangeValue("last summary");
  // Message boxes get OK and other dialogs Cancel, so the file chooser is cancelled and the
  // complaint after it is dismissed.
  ModalAnswerer answers([](wxDialog* d) { return dynamic_cast<wxMessageDialogBase*>(d) ? wxID_OK : wxID_CANCEL; });
  ASSERT_TRUE(ClickButton(&dlg_, IDC_START));

  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_EQ(answers.Seen()[0].kind, "file");
  const ModalSeen& box = answers.Seen()[1];
  EXPECT_EQ(box.kind, "message");
  EXPECT_EQ(box.message, "Please choose an output file first.");
  EXPECT_EQ(box.title, "Scrivlet");
  EXPECT_TRUE(box.style & wxICON_INFORMATION) << "a choice the user cancelled is no error";
  EXPECT_EQ(dlg_.workersStarted, 0);
  EXPECT_TRUE(Idle());
  EXPECT_EQ(Panel(), "last summary");
  ExpectIdleLook();
}

TEST_F(MainDlgTest, FullScanOfTheSampleImage) {
  const std::string sample = std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-disk";
  ConfigureDriveA(DriveAImage(sample + ".img", sample + ".map"));
  const std::string out = dir_ / "recovered.txt";
  {
    // No path yet: the chooser opens and the scan starts from the same press.
    ModalAnswerer answers(ChooseFile(out));
    ASSERT_TRUE(ClickButton(&dlg_, IDC_START));
    EXPECT_EQ(answers.Seen().size(), 1u);
  }
  // Checked before the wait below, after which the button reads Start again and the locked
  // controls are enabled.
  EXPECT_EQ(Label(&dlg_, IDC_START), "&Stop");
  for (int id : kScanLocked) EXPECT_FALSE(Enabled(&dlg_, id)) << id;
  EXPECT_TRUE(Enabled(&dlg_, IDC_HELP_BUTTON));
  EXPECT_TRUE(Enabled(&dlg_, IDC_START));
  ASSERT_TRUE(WaitForIdle());

  EXPECT_EQ(dlg_.steps, 160);
  EXPECT_EQ(dlg_.progressAtDone, 160);
  EXPECT_EQ(dlg_.statuses, 1);  // the summary alone
  EXPECT_EQ(dlg_.dones, 1);
  ExpectIdleLook();

  // The same disk through scrivlet-cli gives the same file and summary.
  const std::string cliOut = dir_ / "cli.txt";
  // Standard error is discarded, so the pipe carries only the summary printed on standard output.
  const std::string command = std::string(SCRIVLET_CLI_PATH) + " --quiet --mapfile=" + sample + ".map " + sample +
                              ".img " + cliOut + " 2>/dev/null";
  FILE* cli = ::popen(command.c_str(), "r");
  ASSERT_NE(cli, nullptr);
  std::string summary;
  char line[256];
  while (std::fgets(line, sizeof line, cli) != nullptr) {
    // fgets keeps the newline. Stripping it and joining with CR LF gives the panel's form, with no
    // break at the end: "a\nb\n" becomes "a\r\nb".
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    summary += (summary.empty() ? "" : "\r\n") + text;
  }
  // Zero means that the command exited normally with code 0; without this check a failed run could
  // only show up as a puzzling difference in the text.
  ASSERT_EQ(::pclose(cli), 0);
  EXPECT_EQ(Panel(), summary);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // the panel begins with this text. Other tests use the same idiom.
  EXPECT_EQ(Panel().rfind("Finished scanning disk. Results:\r\n", 0), 0u);
  EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(cliOut));
}

TEST_F(MainDlgTest, StopPressedOnceOrTwiceEndsAfterTheCurrentSector) {
  for (int presses : {1, 2}) {
    SCOPED_TRACE(presses);
    // Both rounds share one dialog, so the count has to start afresh.
    dlg_.steps = 0;
    auto disk = std::make_shared<FakeSectorSource>();
    const std::uint32_t blocked = DriveASectorNumber(3, 0, 5);
    // Holds the read of this one sector until Release, so the presses are certain to fall in the
    // middle of a read, however fast the machine is.
    disk->Block(blocked);
    disk->InstallAsDriveA();
    Access::OutputPath(dlg_) = dir_ / "stopped.txt";

    ASSERT_TRUE(ClickButton(&dlg_, IDC_START));
    // An attempt on the blocked sector shows that the worker has reached that read and is held
    // there.
    ASSERT_TRUE(PumpUntil([&] { return disk->Attempts(blocked) > 0; }));
    for (int i = 0; i < presses; ++i) {
      ASSERT_TRUE(ClickButton(&dlg_, IDC_START));
      // A second press leaves the flag at 1 instead of toggling it back, and the worker stays
      // until its read returns.
      EXPECT_EQ(Access::StopFlag(dlg_).load(), 1);
      EXPECT_EQ(Label(&dlg_, IDC_START), "&Stop");
      EXPECT_FALSE(Idle());
    }
    disk->Release(blocked);
    ASSERT_TRUE(WaitForIdle());
    FakeSectorSource::UninstallDriveA();

    // The scan takes the cylinders of head 0 before those of head 1, so cylinders 0, 1 and 2 are
    // complete here. Reading both heads of each cylinder in turn would have given 6 steps.
    EXPECT_EQ(dlg_.steps, 3);  // tracks 0 to 2; none for the stopped one
    // The flag is honoured between sectors: sector 5 was finished, and sector 6 was never asked
    // for.
    EXPECT_EQ(disk->Attempts(DriveASectorNumber(3, 0, 6)), 0);
    EXPECT_EQ(Panel().rfind("Scan stopped at cylinder 3, head 0.\r\n", 0), 0u) << Panel();
    EXPECT_EQ(Access::Result(dlg_).end, ScanEnd::kStopped);
    ExpectIdleLook();
  }
}

TEST_F(MainDlgTest, ShowAdvancedSendsAStatusBeforeEverySector) {
  auto disk = std::make_shared<FakeSectorSource>();
  const std::uint32_t blocked = DriveASectorNumber(2, 1, 5);
  disk->WriteAt(0, "some words to recover ");
  disk->Block(blocked);
  disk->InstallAsDriveA();
  Access::OutputPath(dlg_) = dir_ / "status.txt";
  Access::ShowAdvanced(dlg_)->SetValue(true);

  ASSERT_TRUE(ClickButton(&dlg_, IDC_START));
  // While the worker is held, the panel's text cannot move on. The comparison below ends before
  // the byte count, so it does not depend on how much was recovered.
  ASSERT_TRUE(PumpUntil([&] { return disk->Attempts(blocked) > 0; }));
  // The status is sent before the read, so the blocked sector's is shown.
  EXPECT_EQ(Panel().rfind("Head: 1\r\nCylinder: 2\r\nSector: 5\r\nBytes Recovered: ", 0), 0u) << Panel();
  EXPECT_FALSE(Enabled(&dlg_, IDC_SHOW_ADVANCED));
  disk->Release(blocked);
  ASSERT_TRUE(WaitForIdle());
  FakeSectorSource::UninstallDriveA();

  // One status for each of the 2880 sectors, 18 on each of the 160 tracks, and one more for the
  // summary.
  EXPECT_EQ(dlg_.statuses, 2880 + 1);
  EXPECT_EQ(Panel().rfind("Finished scanning disk. Results:\r\n", 0), 0u) << Panel();
  EXPECT_TRUE(Access::ShowAdvanced(dlg_)->GetValue());
}

TEST_F(MainDlgTest, StatusMessageReplacesAppendsOrIsIgnored) {
  const std::string text = "Head: 0\r\nCylinder: 1";
  // Mode 1 appends, while 0 and 7 both replace. Without a text the handler returns 1 and leaves
  // the panel alone, whatever the mode.
  const struct {
    WPARAM mode;
    bool withText;
    LRESULT result;
    const char* panel;
  } cases[] = {
      {0, true, 0, "Head: 0\r\nCylinder: 1"},
      {7, true, 0, "Head: 0\r\nCylinder: 1"},
      {1, true, 0, "before\r\nHead: 0\r\nCylinder: 1"},
      {0, false, 1, "before\r\n"},
      {1, false, 1, "before\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Access::Panel(dlg_)->ChangeValue("before\r\n");
    // The message carries the address of a std::string, which must stay alive until the handler
    // returns.
    const LPARAM l = c.withText ? reinterpret_cast<LPARAM>(&text) : 0;
    EXPECT_EQ(Access::ScanStatus(dlg_, c.mode, l), c.result);
    PumpEvents();  // the panel shows a new text when the event loop comes round
    EXPECT_EQ(Panel(), c.panel);
  }
}

TEST_F(MainDlgTest, ManyStatusTextsAtOnceLeaveTheLastOneInThePanel) {
  Access::Panel(dlg_)->ChangeValue("old");
  std::string text;
  // No events are pumped inside the loop, so all 50 texts arrive before the panel gets a chance to
  // show one.
  for (int i = 0; i < 50; ++i) {
    text = FormatScanStatus(0, 0, i, i * 10);
    Access::ScanStatus(dlg_, 0, reinterpret_cast<LPARAM>(&text));
  }
  const std::string tail = "\r\nappended";
  // The append must go to the text still waiting to be shown. Adding it to the panel's visible
  // "old" would lose the status for 49 and 490.
  Access::ScanStatus(dlg_, 1, reinterpret_cast<LPARAM>(&tail));  // appends to the newest text
  PumpEvents();
  EXPECT_EQ(Panel(), FormatScanStatus(0, 0, 49, 490) + tail);
}

TEST_F(MainDlgTest, WindowMenuCommandsTenToOneFOpenTheAboutBox) {
  ModalAnswerer answers([](wxDialog*) { return wxID_OK; });
  // Windows reserves the low four bits of a system command, so 0x0010 to 0x001F all count as the
  // About command. The 0x0020 sent afterwards differs above those bits and must open nothing: 17
  // commands, 16 boxes.
  for (UINT id = 0x0010; id <= 0x001F; ++id) dlg_.SendSysCommand(id);
  dlg_.SendSysCommand(0x0020);
  ASSERT_EQ(answers.Seen().size(), 16u);
  for (const ModalSeen& seen : answers.Seen()) {
    EXPECT_EQ(seen.kind, typeid(CAboutDlg).name());
    EXPECT_EQ(seen.title, "About Scrivlet");
  }
}

TEST_F(MainDlgTest, WindowMenuOpensFromTheKeyboardAndTheBackgroundOnly) {
  int opened = 0;
  // Takes the place of the pop-up menu: it counts each opening and answers as if About had been
  // picked.
  CMenu::SetTrackHandlerForTesting([&](const CMenu&) {
    ++opened;
    return IDM_ABOUTBOX;
  });
  ModalAnswerer answers([](wxDialog*) { return wxID_OK; });
  SendKey(&dlg_, WXK_F10, wxMOD_SHIFT);
  SendKey(&dlg_, WXK_MENU);
  SendKey(&dlg_, WXK_SPACE, wxMOD_ALT);
  SendKey(&dlg_, WXK_F10);  // without Shift: not the menu
  wxContextMenuEvent onBackground(wxEVT_CONTEXT_MENU, dlg_.GetId(), wxDefaultPosition);
  onBackground.SetEventObject(&dlg_);
  dlg_.GetEventHandler()->ProcessEvent(onBackground);
  // Context menu events travel up to the parent, so the dialog can receive this one too; the event
  // object is what tells the panel from the background.
  wxContextMenuEvent onPanel(wxEVT_CONTEXT_MENU, IDC_OUTPUT, wxDefaultPosition);
  onPanel.SetEventObject(Access::Panel(dlg_));
  Access::Panel(dlg_)->GetEventHandler()->ProcessEvent(onPanel);
  // The handler refers to a local variable, so it must be gone before the test returns.
  CMenu::SetTrackHandlerForTesting(nullptr);

  // Shift+F10, the Menu key, Alt+Space and the background click; plain F10 and the click on the
  // panel add nothing.
  EXPECT_EQ(opened, 4);
  EXPECT_EQ(answers.Seen().size(), 4u);  // each choice reached OnSysCommand
}

TEST_F(MainDlgTest, WorkerMessagesAreHandledWhileTheAboutBoxIsOpen) {
  // At 300 microseconds a read, 2880 sectors take at least 0.86 s, so the scan is still running
  // after the 400 ms for which the About box stays open.
  UseSlowDisk(300us);
  Access::OutputPath(dlg_) = dir_ / "about.txt";
  Access::ShowAdvanced(dlg_)->SetValue(true);
  ASSERT_TRUE(ClickButton(&dlg_, IDC_START));
  ASSERT_TRUE(PumpUntil([&] { return dlg_.steps >= 1; }));

  const int stepsBefore = dlg_.steps;
  const int statusesBefore = dlg_.statuses;
  std::thread closer;
  ModalAnswerer answers([&](wxDialog* about) {
    // Shown for real; a helper thread closes it a little later. Nothing but
    // the About box's own modal loop handles events meanwhile.
    closer = std::thread([about] {
      std::this_thread::sleep_for(400ms);
      // Window calls belong to the GUI thread, so the helper only queues the closing there instead
      // of ending the dialog itself.
      GetRecoveryApp().CallAfter([about] { about->EndModal(wxID_OK); });
    });
    return wxID_NONE;
  });
  dlg_.SendSysCommand(IDM_ABOUTBOX);
  // SendSysCommand returns once the box is closed. The thread must be joined before its object is
  // destroyed, or the program would terminate.
  closer.join();
  EXPECT_EQ(answers.Seen().size(), 1u);
  EXPECT_GT(dlg_.steps, stepsBefore);
  EXPECT_GT(dlg_.statuses, statusesBefore);
  ASSERT_TRUE(ClickButton(&dlg_, IDC_START));  // Stop
  ASSERT_TRUE(WaitForIdle());
}

// The scan's result reaches the dialog with its end; the failure it names is
// shown under the summary.
TEST_F(MainDlgTest, AnOutputThatCannotBeWrittenIsNamedUnderTheSummary) {
  auto disk = std::make_shared<FakeSectorSource>();
  disk->InstallAsDriveA();
  // On Linux this device can be opened, but every write to it fails with "No space left on
  // device".
  Access::OutputPath(dlg_) = "/dev/full";
  ASSERT_TRUE(ClickButton(&dlg_, IDC_START));
  ASSERT_TRUE(WaitForIdle());
  FakeSectorSource::UninstallDriveA();
  EXPECT_EQ(Access::Result(dlg_).end, ScanEnd::kOutputFailed);
  EXPECT_EQ(Panel().rfind("Scan stopped at cylinder 0, head 0.\r\n", 0), 0u) << Panel();
  const std::string failure = "\r\nThe output file could not be written: write '/dev/full': No space left on device";
  // Compares the end of the panel's text. Taking the smaller length keeps the subtraction from
  // wrapping round when the panel is shorter than the expected message.
  EXPECT_EQ(Panel().substr(Panel().size() - std::min(Panel().size(), failure.size())), failure) << Panel();
  ExpectIdleLook();
}

TEST_F(MainDlgTest, AThreadThatCannotStartLeavesTheDialogIdle) {
  auto disk = std::make_shared<FakeSectorSource>();
  disk->InstallAsDriveA();
  dlg_.failThreadStart = true;
  Access::OutputPath(dlg_) = dir_ / "never.txt";
  // Stays in force for both presses, since the second attempt fails as well and brings up the box
  // again.
  ModalAnswerer answers([](wxDialog*) { return wxID_OK; });
  ASSERT_TRUE(ClickButton(&dlg_, IDC_START));
  EXPECT_EQ(dlg_.workersStarted, 1);
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].message, "The scan could not be started.");
  ExpectIdleLook();
  // A further press tries again.
  ASSERT_TRUE(ClickButton(&dlg_, IDC_START));
  EXPECT_EQ(dlg_.workersStarted, 2);
}

TEST_F(MainDlgTest, SelectOutputFileKeepsThePathUnlessAFileIsChosen) {
  WriteWholeFile(dir_ / "README", std::string("existing"));
  // The rows run in order on one dialog, so a cancelled row must keep the path left by the row
  // before it.
  const struct {
    std::string chosen;  // empty: the chooser is cancelled
    std::string path;    // the path kept afterwards
  } steps[] = {
      {dir_ / "first.txt", dir_ / "first.txt"},
      {"", dir_ / "first.txt"},
      {dir_ / "report", dir_ / "report.txt"},  // a new name gets the default extension
      {dir_ / "notes.log", dir_ / "notes.log"},
      {"", dir_ / "notes.log"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.chosen);
    ModalAnswerer answers(step.chosen.empty() ? [](wxDialog*) { return static_cast<int>(wxID_CANCEL); }
                                              : ChooseFile(step.chosen));
    ASSERT_TRUE(ClickButton(&dlg_, IDC_SELECT_OUTPUT));
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].title, "Save As");
    EXPECT_EQ(Access::OutputPath(dlg_), step.path);
    EXPECT_EQ(Label(&dlg_, IDC_OUTPUT_FILE), step.path);
  }
  EXPECT_EQ(std::filesystem::file_size(dir_ / "README"), 8u);  // choosing a file does not touch it
}

// What is typed in Advanced Options is characters: a scan that reads the
// disk in a code page ignores the character typed, not the one its
// Windows-1252 byte stands for there.
TEST(MainDlgCodePage, TypedCharactersAreReadAsCharactersInTheScansCodePage) {
  ScanOptions cp437;
  cp437.encoding = *TextEncodingByName("cp437");
  ConfigureScan(cp437);
  auto disk = std::make_shared<FakeSectorSource>();
  // Byte 0xE9 is Θ in CP437 but é in Windows-1252, while é in CP437 is 0x82. Comparing raw bytes
  // would therefore drop the second word and keep the first, the reverse of what is expected.
  disk->WriteAt(0, "caf\x82 \xE9ta ");  // CP437: "café Θta "
  disk->InstallAsDriveA();
  RecoverySettings& app = GetRecoveryApp();
  const RecoverySettings before = app;
  app = RecoverySettings{};
  app.IgnoreChars = "\xE9";  // é, as Advanced Options stores it (Windows-1252)
  ScopedTempDir dir;
  {
    CMainDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ShowOnScreen(&dlg);
    MainDlgTestAccess::OutputPath(dlg) = dir / "out.txt";
    ASSERT_TRUE(ClickButton(&dlg, IDC_START));
    ASSERT_TRUE(PumpUntil([&] { return MainDlgTestAccess::Worker(dlg) == nullptr; }));
    dlg.Hide();
  }
  // Restored only after the inner block has destroyed the dialog, so no scan is still using these
  // settings.
  app = before;
  ConfigureScan(ScanOptions{});
  SetDriveASourceFactoryForTesting(nullptr);
  // Skips the banner so that its own words cannot match. The file must be at least that long, or
  // substr throws.
  const std::string text = ReadWholeFile(dir / "out.txt").substr(kBannerLength);
  EXPECT_EQ(text.find("caf"), std::string::npos) << "the word with é was not ignored: " << text;
  EXPECT_NE(text.find("\u0398ta"), std::string::npos) << "the word with \u0398 was ignored: " << text;
}

TEST(MainDlgResources, MissingIconClipOrStringLeaveThoseBlankAndTheDialogWorking) {
  const std::string res = std::string(SCRIVLET_SOURCE_DIR) + "/res/";
  const struct {
    bool withStrings;
    std::size_t menuItems;  // Minimize, Close (+ separator, four items, separator and About)
  } cases[] = {{true, 9}, {false, 2}};
  // Only the two layouts, and in the first round the strings, are copied, so the icon and the
  // animation clip are missing in both rounds. Without strings the extra commands and About are
  // left out along with their separators, which leaves two items.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withStrings);
    ScopedTempDir dir;
    for (const char* file : {"main_dlg.xrc", "about_dlg.xrc"}) std::filesystem::copy_file(res + file, dir / file);
    if (c.withStrings) std::filesystem::copy_file(res + "strings.txt", dir / "strings.txt");
    // Set before the dialog is created, because that is when it loads its resources.
    SetResourceDirForTesting(dir.path());
    {
      RecordingMainDlg dlg;
      ASSERT_TRUE(dlg.Create());
      ShowOnScreen(&dlg);
      EXPECT_FALSE(Access::Animation(dlg)->IsOpen());
      EXPECT_TRUE(Access::Icon(dlg).IsEmpty());
      ASSERT_NE(dlg.GetSystemMenu(FALSE), nullptr);
      EXPECT_EQ(dlg.GetSystemMenu(FALSE)->Items().size(), c.menuItems);

      auto disk = std::make_shared<FakeSectorSource>();
      disk->InstallAsDriveA();
      ScopedTempDir out;
      Access::OutputPath(dlg) = out / "blank.txt";
      ASSERT_TRUE(ClickButton(&dlg, IDC_START));
      ASSERT_TRUE(PumpUntil([&] { return Access::Worker(dlg) == nullptr; }));
      FakeSectorSource::UninstallDriveA();
      EXPECT_EQ(dlg.dones, 1);
      EXPECT_EQ(Label(&dlg, IDC_START), "&Start");

      CAboutDlg about;
      ASSERT_TRUE(about.Create());
      auto* icon = dynamic_cast<CStaticIcon*>(about.FindWindow(IDR_MAINFRAME));
      ASSERT_NE(icon, nullptr);
      EXPECT_FALSE(icon->HasIcon());
      dlg.Hide();
    }
    // Called after the block above has destroyed both dialogs, and before the temporary directory
    // itself goes.
    SetResourceDirForTesting("");
  }
}

}  // namespace
