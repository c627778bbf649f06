// The real program driven from outside with real keys and clicks, as a user
// meets it under a window manager: the help window opens beside the main
// dialog and closes however the user closes it while the main dialog runs;
// the dialog keeps hearing Escape and Shift+F10 when Start disables the
// control that had the focus; the buttons take the focus left to right,
// Enter in the read-only output panel presses Start, and Enter on the preset
// list of Advanced Options presses OK.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "testing/temp_dir.h"
#include "ui/program_driver.h"

namespace {

using namespace std::chrono_literals;

const std::string kSample = std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-disk.img";
constexpr const char* kHelpTitle = "^Help";

TEST(RealProgram, HelpWindowClosesByEveryRouteWhileTheMainDialogRuns) {
  if (!XdotoolAvailable()) GTEST_SKIP() << "xdotool is not installed";
  enum class Route { CloseBox, AltF4, Escape, CtrlW };
  const struct {
    const char* name;
    Route route;
  } routes[] = {
      {"close box", Route::CloseBox},
      {"Alt+F4", Route::AltF4},
      {"Escape", Route::Escape},
      {"Ctrl+W", Route::CtrlW},
  };
  ScopedTempDir dir;
  for (const auto& r : routes) {
    SCOPED_TRACE(r.name);
    if ((r.route == Route::CloseBox || r.route == Route::AltF4) && !WindowManagerRuns()) continue;
    ProgramDriver program({"--drive-a", kSample}, dir / "config");
    ASSERT_FALSE(program.MainWindow().empty());
    program.Keys(program.MainWindow(), "F1");
    const std::string help = program.WaitForWindow(kHelpTitle, 10s);
    ASSERT_FALSE(help.empty()) << "F1 opened no help window";
    // The screen has room beside the main window: help does not cover it.
    EXPECT_FALSE(program.Geometry(help).Overlaps(program.Geometry(program.MainWindow())));
    switch (r.route) {
      case Route::CloseBox: ASSERT_TRUE(program.ClickCloseBox(help)); break;
      case Route::AltF4: program.Keys(help, "alt+F4"); break;
      case Route::Escape: program.Keys(help, "Escape"); break;
      case Route::CtrlW: program.Keys(help, "ctrl+w"); break;
    }
    EXPECT_TRUE(program.WaitForNoWindow(kHelpTitle, 5s)) << "the help window stayed open";
    EXPECT_TRUE(program.Running()) << "closing help ended the program";
    // Help opens again, and the main dialog still takes its keys.
    program.Keys(program.MainWindow(), "F1");
    EXPECT_FALSE(program.WaitForWindow(kHelpTitle, 10s).empty());
    program.Keys(program.MainWindow(), "Escape");
    const int status = program.WaitForEnd(10s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  }
}

TEST(RealProgram, SectorMapOpensFromTheWindowMenuAndClosesWhileTheMainDialogRuns) {
  if (!XdotoolAvailable()) GTEST_SKIP() << "xdotool is not installed";
  ScopedTempDir dir;
  ProgramDriver program({"--drive-a", kSample}, dir / "config");
  ASSERT_FALSE(program.MainWindow().empty());
  // The window menu: Minimize, Close, then Sector Map.
  const std::string openMap = "shift+F10 Down Down Down Return";
  program.Keys(program.MainWindow(), openMap);
  std::string map = program.WaitForWindow("^Sector Map", 10s);
  ASSERT_FALSE(map.empty()) << "the window menu opened no sector map";
  EXPECT_FALSE(program.Geometry(map).Overlaps(program.Geometry(program.MainWindow())));
  program.Keys(map, "Escape");
  EXPECT_TRUE(program.WaitForNoWindow("^Sector Map", 5s)) << "Escape left the map open";
  if (WindowManagerRuns()) {
    program.Keys(program.MainWindow(), openMap);
    map = program.WaitForWindow("^Sector Map", 10s);
    ASSERT_FALSE(map.empty());
    ASSERT_TRUE(program.ClickCloseBox(map));
    EXPECT_TRUE(program.WaitForNoWindow("^Sector Map", 5s)) << "the close box left the map open";
  }
  EXPECT_TRUE(program.Running());
  program.Keys(program.MainWindow(), "Escape");
  const int status = program.WaitForEnd(10s);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

TEST(RealProgram, KeysStillReachTheDialogWhenStartDisablesTheFocusedCheckBox) {
  if (!XdotoolAvailable()) GTEST_SKIP() << "xdotool is not installed";
  const struct {
    const char* name;
    const char* afterStart;  // keys once the scan is under way
    bool stopFirst;
  } cases[] = {
      {"Escape during the scan ends the program", "Escape", false},
      {"Escape after Stop ends the program", "Escape", true},
      {"Shift+F10 opens the window menu (About)", "shift+F10 Up Return", false},
  };
  ScopedTempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = dir / "out.txt";
    std::filesystem::remove(output);
    ProgramDriver program({"--drive-a", kSample}, dir / "config");
    ASSERT_FALSE(program.MainWindow().empty());
    // The focus starts on the output panel: Tab puts it on the check box,
    // Alt+S presses Start, which asks for the output file first.
    program.Keys(program.MainWindow(), "Tab alt+s");
    const std::string chooser = program.WaitForWindow("^(Open|Save|Select)", 10s);
    ASSERT_FALSE(chooser.empty()) << "Start opened no file chooser";
    program.Type(chooser, output);
    program.Keys(chooser, "Return");
    ASSERT_TRUE(program.WaitForNoWindow("^(Open|Save|Select)", 10s));
    if (c.stopFirst) program.Keys(program.MainWindow(), "alt+s");
    program.Keys(program.MainWindow(), c.afterStart);
    if (std::string(c.afterStart).find("shift+F10") != std::string::npos) {
      const std::string about = program.WaitForWindow("^About Scrivlet", 10s);
      EXPECT_FALSE(about.empty()) << "Shift+F10 opened no window menu";
      if (!about.empty()) program.Keys(about, "Escape");
      program.Keys(program.MainWindow(), "Escape");
    }
    const int status = program.WaitForEnd(15s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the dialog heard no Escape (wait status " << status << ")";
  }
}

TEST(RealProgram, KeyboardOrderAndTheReadOnlyOutputPanel) {
  if (!XdotoolAvailable()) GTEST_SKIP() << "xdotool is not installed";
  ScopedTempDir dir;
  {
    SCOPED_TRACE("Shift+Tab from the panel: Advanced, then Close, which Space presses");
    ProgramDriver program({"--drive-a", kSample}, dir / "config");
    ASSERT_FALSE(program.MainWindow().empty());
    program.Keys(program.MainWindow(), "shift+Tab shift+Tab space");
    const int status = program.WaitForEnd(10s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Space did not press Close";
    EXPECT_TRUE(program.WaitForNoWindow("^Advanced Options", 0s));
  }
  {
    SCOPED_TRACE("Enter on the preset list of Advanced Options presses OK");
    ProgramDriver program({"--drive-a", kSample}, dir / "config");
    ASSERT_FALSE(program.MainWindow().empty());
    program.Keys(program.MainWindow(), "alt+a");
    const std::string advanced = program.WaitForWindow("^Advanced Options", 10s);
    ASSERT_FALSE(advanced.empty());
    program.Keys(advanced, "alt+o Return");  // Alt+O: the list, first after the Other group's label
    EXPECT_TRUE(program.WaitForNoWindow("^Advanced Options", 5s)) << "Enter dropped the list instead of pressing OK";
  }
  {
    SCOPED_TRACE("typing into the panel, then Enter: Start asks for the output file");
    ProgramDriver program({"--drive-a", kSample}, dir / "config");
    ASSERT_FALSE(program.MainWindow().empty());
    program.Type(program.MainWindow(), "abc");
    program.Keys(program.MainWindow(), "Return");
    const std::string chooser = program.WaitForWindow("^(Open|Save|Select)", 10s);
    EXPECT_FALSE(chooser.empty()) << "Enter in the output panel did not press Start";
  }
}

// Opened from a file manager, the program has no terminal: an image it
// cannot read is told in a message box before it ends with status 2.
TEST(RealProgram, AnImageThatCannotBeReadIsToldInABoxBeforeTheProgramEnds) {
  if (!XdotoolAvailable()) GTEST_SKIP() << "xdotool is not installed";
  ScopedTempDir dir;
  const std::string missing = dir / "gone.img";
  ProgramDriver program({missing}, dir / "config", "^Scrivlet$");
  ASSERT_FALSE(program.MainWindow().empty()) << "no message box came";
  EXPECT_TRUE(program.Running());
  program.Keys(program.MainWindow(), "Return");
  const int status = program.WaitForEnd(10s);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "wait status " << status;
}

}  // namespace
