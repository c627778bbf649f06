/*
 * Drives the program's life in two ways: the fixture calls InitInstance on the test process's own
 * application object, and the ProgramCommandLine and ProgramRun tests start the built executable
 * as a child process. InitInstance blocks while the main dialog is up, so RunProgram queues an
 * action first, and the dialog's modal loop runs it to end the dialog. The fixture's tests look at
 * the application during a run and read the profile back afterwards. The application object
 * outlives each test, so state left in it can reach the next one.
 */
#include "ui/recovery_app.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/recovery_app_options.h"
#include "media/drive_a.h"
#include "recovery/scan_options.h"
#include "platform/gui/dialog_template.h"
#include "platform/registry_profile.h"
#include "res/resource.h"
#include "settings/app_access.h"
#include "settings/version.h"
#include "testing/run_shell.h"
#include "testing/stamped_image.h"
#include "testing/temp_dir.h"
#include "testing/ui_test_support.h"
#include "ui/main_dlg.h"

using namespace std::chrono_literals;

namespace {

// A function and not a constant, because main sets the folder only after namespace-scope objects
// are initialised.
std::string ProfileFile() { return TestConfigHome() + "/Halvorn/Scrivlet.reg"; }

RegistryProfile OurProfile() {
  RegistryProfile profile;
  profile.SetRegistryKey("Halvorn");
  profile.SetProfileName("Scrivlet");
  return profile;
}

// Each field starts at a value that no test here stores, so an entry the load leaves alone shows
// up as a mismatch and is not taken for a default.
RecoverySettings StoredSettings() {
  RecoverySettings s;
  s.Alphabet = s.Numeric = s.Punctuation = s.WriteSec = s.MaxWordSize = s.MaxDirtyness = -99;
  s.IgnoreChars = s.MoreValid = "absent";
  LoadRecoverySettings(OurProfile(), s);
  return s;
}

// Ways to end the main dialog, acting on it from inside its modal loop.
struct Ending {
  const char* name;
  std::function<void(CMainDlg&)> end;
};

class RecoveryAppTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove(ProfileFile()); }
  void TearDown() override { SetResourceDirForTesting(""); }

  // Runs the program's life (InitInstance) and ends the main dialog with
  // `end` once it is up.
  void RunProgram(const std::function<void(CMainDlg&)>& end) {
    Watchdog watchdog(20s, "InitInstance");
    CMainDlg* seen = nullptr;
    // Queued before InitInstance, which gives control back only after the dialog has ended; the
    // modal loop is what runs the action.
    CallAfter([&] {
      seen = dynamic_cast<CMainDlg*>(GetRecoveryApp().GetTopWindow());
      if (seen != nullptr && seen->IsModal()) {
        // Code that goes through AfxGetApp must reach the very settings object the application
        // holds, so addresses are compared and not values.
        EXPECT_EQ(AfxGetApp(), static_cast<RecoverySettings*>(&GetRecoveryApp()));
        end(*seen);
      }
    });
    EXPECT_EQ(GetRecoveryApp().InitInstance(), FALSE);
    // Taken before the pump below, so an action that runs only there does not count. The dialog
    // may be gone by now, so the pointer is just compared with null.
    ranDialog_ = seen != nullptr;
    // The action refers to `seen` and `end`, so it must not stay queued after this function
    // returns.
    PumpEvents();  // the scheduled action, if no dialog ran it
  }

  bool ranDialog_ = false;
};

const Ending kEndings[] = {
    {"Close", [](CMainDlg& d) { EXPECT_TRUE(ClickButton(&d, IDOK)); }},
    {"Escape", [](CMainDlg& d) { SendKey(&d, WXK_ESCAPE); }},
    {"close box", [](CMainDlg& d) { d.Close(); }},
    {"window menu Close", [](CMainDlg& d) { d.SendSysCommand(SC_CLOSE); }},
};

TEST_F(RecoveryAppTest, FirstRunWritesAllEightDefaultsHoweverTheDialogEnds) {
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    // SetUp ran once for the whole test, but each ending needs a first run of its own.
    std::filesystem::remove(ProfileFile());
    RunProgram(ending.end);
    EXPECT_TRUE(ranDialog_);
    EXPECT_EQ(StoredSettings(), RecoverySettings{});
    const std::string file = ReadWholeFile(ProfileFile());
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Options]"), std::string::npos) << file;
    EXPECT_EQ(GetRecoveryApp().GetTopWindow(), nullptr);  // the main window is gone
  }
}

TEST_F(RecoveryAppTest, StoredValuesAreLoadedAsTheyAreAndWrittenBackUnchanged) {
  RecoverySettings odd;
  odd.Alphabet = 7;
  odd.WriteSec = 1;
  odd.MaxWordSize = 500;
  odd.MaxDirtyness = -4;
  odd.IgnoreChars = "xyz";
  odd.MoreValid = "";  // stored empty stays empty
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    RegistryProfile profile = OurProfile();
    SaveRecoverySettings(profile, odd);
    RecoverySettings loadedByDialog;
    RunProgram([&](CMainDlg& d) {
      // Copies just the RecoverySettings base of the application object, before the ending acts,
      // so it shows what was loaded.
      loadedByDialog = GetRecoveryApp();
      ending.end(d);
    });
    EXPECT_EQ(loadedByDialog, odd);
    EXPECT_EQ(StoredSettings(), odd);
  }
}

// How scans read the disk comes from the profile, except where the command
// line says otherwise for this run; what the run ends with is saved.
TEST_F(RecoveryAppTest, ScanOptionsComeFromTheProfileUnlessTheCommandLineGivesThem) {
  // The profile holds keepDamaged true and cp437 in each case. In the second, only --encoding is
  // given, so macroman replaces cp437 while the stored keepDamaged stays true, whatever the
  // command line's options hold for it. In the third, --damaged-sectors is given, so keepDamaged
  // turns false and cp437 stays.
  const struct {
    const char* name;
    std::set<std::string> given;
    ScanOptions commandLine;
    bool keep;
    const char* encoding;
  } cases[] = {
      {"nothing given", {}, ScanOptions{}, true, "cp437"},
      {"--encoding=macroman given", {"--encoding"}, ScanOptions{false, false, "", TextEncoding::Page(CodePage::kMacRoman)},
       true, "macroman"},
      {"--damaged-sectors=skip given", {"--damaged-sectors"}, ScanOptions{}, false, "cp437"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegistryProfile profile = OurProfile();
    DesktopSettings stored;
    stored.keepDamaged = true;
    stored.encoding = TextEncoding::Page(CodePage::kCp437);
    SaveDesktopSettings(profile, stored);
    ConfigureScan(c.commandLine);
    // Names the options given, since the values alone cannot tell a default from a choice; both
    // calls come before InitInstance runs.
    GetRecoveryApp().SetGivenOptions(c.given);
    ScanOptions during;
    bool driveKeeps = false;
    RunProgram([&](CMainDlg& d) {
      during = ScanConfiguration();
      driveKeeps = DriveAConfiguration().media.keepDamaged;
      SendKey(&d, WXK_ESCAPE);
    });
    EXPECT_EQ(during.keepDamaged, c.keep);
    EXPECT_EQ(driveKeeps, c.keep);
    EXPECT_EQ(TextEncodingName(during.encoding), c.encoding);
    DesktopSettings saved;
    LoadDesktopSettings(OurProfile(), saved);
    EXPECT_EQ(saved.keepDamaged, c.keep);
    EXPECT_EQ(TextEncodingName(saved.encoding), c.encoding);
  }
  // These settings are process-wide, so they would carry over to the tests that run next.
  GetRecoveryApp().SetGivenOptions({});
  ConfigureScan(ScanOptions{});
  ConfigureDriveA(DriveAConfig{});
}

TEST_F(RecoveryAppTest, ADialogThatCannotBeCreatedStillSavesTheSettings) {
  // An empty folder holds no dialog template, so the main dialog cannot be created.
  ScopedTempDir noTemplates;
  SetResourceDirForTesting(noTemplates.path());
  RecoverySettings stored;
  stored.MaxWordSize = 42;
  RegistryProfile profile = OurProfile();
  SaveRecoverySettings(profile, stored);
  std::filesystem::remove(ProfileFile() + ".bak");

  RunProgram([](CMainDlg& d) { d.Close(); });
  EXPECT_FALSE(ranDialog_);
  EXPECT_EQ(StoredSettings(), stored);
}

TEST_F(RecoveryAppTest, SettingsChangedWhileTheDialogRunsAreWrittenAtExit) {
  RunProgram([](CMainDlg& d) {
    GetRecoveryApp().MaxDirtyness = 9;
    // A control byte and a byte beyond ASCII must both survive the text of the profile.
    GetRecoveryApp().IgnoreChars = "\x01\xff";
    SendKey(&d, WXK_ESCAPE);
  });
  RecoverySettings expected;
  expected.MaxDirtyness = 9;
  expected.IgnoreChars = "\x01\xff";
  EXPECT_EQ(StoredSettings(), expected);
  static_cast<RecoverySettings&>(GetRecoveryApp()) = RecoverySettings{};
}

TEST(ProgramCommandLine, HelpAndVersionAnswerWithoutADisplay) {
  const std::string program = std::string("env -u DISPLAY ") + SCRIVLET_GUI_PATH;
  const auto version = RunShell(program + " --version");
  EXPECT_EQ(version.first, 0);
  EXPECT_EQ(version.second, std::string(kVersionText) + "\n");
  const auto help = RunShell(program + " --help");
  EXPECT_EQ(help.first, 0);
  EXPECT_EQ(help.second, AppUsage());
  EXPECT_EQ(RunShell(program + " --nonsense 2>/dev/null").first, 1);
}

// Refused at start, before any window: a drive A: that cannot be read (as
// scrivlet-cli refuses it, exit 2) and a missing display (exit 1), each
// with one line on standard error.
TEST(ProgramCommandLine, RefusesAnUnreadableDriveAAndAMissingDisplayWithOneLine) {
  const std::string samples = std::string(SCRIVLET_SOURCE_DIR) + "/samples/";
  const std::string image = samples + "damaged-disk.img";
  const struct {
    std::string env;
    std::string args;
    int status;
    std::string line;  // what the one line on standard error holds
  } cases[] = {
      {"", "--drive-a " + image + " --mapfile /nonexistent.map", 2, "mapfile cannot open '/nonexistent.map'"},
      {"", "--mapfile /nonexistent.map", 2, "mapfile cannot open '/nonexistent.map'"},
      {"", "--drive-a " + image + " --mapfile " + samples + "README.md", 2, "mapfile '" + samples + "README.md'"},
      {"", "--drive-a /nonexistent.img", 2, "cannot open '/nonexistent.img'"},
      {"", "--drive-a " + samples, 2, "is a directory"},
      // Readable sources pass; then the display is missing.
      {"", "--drive-a " + image + " --mapfile " + samples + "damaged-disk.map", 1, "scrivlet-cli"},
      {"", "", 1, "needs a graphical display"},
      {"DISPLAY=:4095", "", 1, "needs a graphical display"},  // a display nobody serves
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env + " " + c.args);
    // env drops the variables before it applies c.env, so a DISPLAY given there holds. Standard
    // error is sent to the captured output first and standard output is discarded after; the other
    // order would discard both.
    const auto run = RunShell("env -u DISPLAY -u WAYLAND_DISPLAY " + c.env + " " + SCRIVLET_GUI_PATH + " " + c.args +
                              " 2>&1 >/dev/null");
    EXPECT_EQ(run.first, c.status);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.second.rfind("scrivlet: ", 0), 0u) << run.second;
    EXPECT_NE(run.second.find(c.line), std::string::npos) << run.second;
    EXPECT_EQ(std::count(run.second.begin(), run.second.end(), '\n'), 1) << run.second;
  }
}

// The real program, renamed, closed with Escape by a (simulated) user.
TEST(ProgramRun, ExitsWithZeroAndKeepsItsProfileNameWhenRenamed) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  ScopedTempDir dir;
  const std::string renamed = dir / "recover-my-disk";
  std::filesystem::copy_file(SCRIVLET_GUI_PATH, renamed);
  std::filesystem::permissions(renamed, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  // Its resources beside it, as in the build tree.
  std::filesystem::create_directory_symlink(std::string(SCRIVLET_SOURCE_DIR) + "/res", dir / "res");
  const std::string config = dir / "config";

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // When exec fails, _exit ends the child without running the rest of the tests or the exit
  // handlers in a second process.
  if (child == 0) {
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string image = std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-disk.img";
    ::execl(renamed.c_str(), renamed.c_str(), "--drive-a", image.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // With no window manager the keyboard follows the pointer: put it on the
  // dialog, then press Escape (again, while the window is still settling).
  const auto window = RunShell("timeout 10 xdotool search --sync --onlyvisible --name 'Scrivlet \\(BETA' 2>/dev/null");
  ASSERT_EQ(window.first, 0);
  const std::string id = window.second.substr(0, window.second.find('\n'));
  const std::string pressEscape = "xdotool mousemove --window " + id + " 100 60 sleep 0.2 key Escape >/dev/null 2>&1";
  int status = 0;
  pid_t done = 0;
  // Up to 20 presses, each followed by up to 10 waits of 50 ms: about 10 seconds of waiting
  // besides the time xdotool takes.
  for (int attempt = 0; attempt < 20 && done == 0; ++attempt) {
    RunShell(pressEscape);
    for (int i = 0; i < 10 && done == 0; ++i) {
      // WNOHANG gives 0 while the child runs and its process id once it has ended, which stops
      // both loops.
      done = ::waitpid(child, &status, WNOHANG);
      if (done == 0) std::this_thread::sleep_for(50ms);
    }
  }
  // Killed and then waited for, so neither a running program nor a zombie is left.
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the program did not end on Escape";
  }
  // An end by a signal has no exit status to read, so it fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::exists(config + "/Halvorn/Scrivlet.reg"));
}

}  // namespace
