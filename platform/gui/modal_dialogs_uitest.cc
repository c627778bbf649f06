// A modal dialog whose window is destroyed from outside (a window manager,
// `xdotool windowclose`) is cancelled, with any dialog above it, innermost
// first; the program runs on. Left running, it would hold every loop below
// it with nothing on the screen to end it.
#include "platform/gui/modal_dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/file_dialog.h"
#include "platform/gui/message_box.h"
#include "testing/ui_test_support.h"

namespace {

using namespace std::chrono_literals;

// Runs xdotool on this process's shown windows whose title matches `title`
// (a regular expression); true when there was one.
bool OnShownWindows(const std::string& title, const std::string& command) {
  const std::string line = "xdotool search --all --onlyvisible --pid " + std::to_string(::getpid()) + " --name '" +
                           title + "' " + command + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

// Destroys the window titled `title` from inside the innermost dialog's
// run, once it is on the screen.
std::function<void()> DestroyFromInside(const std::string& title) {
  return [title] {
    EXPECT_TRUE(PumpUntil([&] { return OnShownWindows(title, ""); }, 10s)) << title << " never showed";
    EXPECT_TRUE(OnShownWindows(title, "windowclose %@"));
  };
}

TEST(ModalDialogs, OneWhoseWindowIsDestroyedFromOutsideIsCancelledWithThoseAboveIt) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  // Runs a dialog modally and returns what its caller got (1 OK, 2 Cancel).
  using Run = std::function<int()>;
  const Run programBox = [] { return MessageBoxA(nullptr, "A message.", "Destroyed box", MB_ICONERROR); };
  const Run gtkBox = [] { return MessageBoxA(nullptr, "A message of GTK's own.", "Destroyed box", MB_OK); };
  const Run chooser = [] {
    return CFileDialog(TRUE, ".txt", nullptr, 0, "Text Files (*.txt)|*.txt||", nullptr).DoModal();
  };
  const struct {
    const char* name;
    Run run;
    const char* title;  // of the window to destroy
  } cases[] = {
      {"the program's message box", programBox, "^Destroyed box$"},
      {"GTK's own message box", gtkBox, "^Destroyed box$"},
      {"the file chooser", chooser, "^Open$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Watchdog watchdog(30s, std::string("cancelling ") + c.name);
    CallAfter(DestroyFromInside(c.title));
    EXPECT_EQ(c.run(), 2);
    EXPECT_EQ(ModalDialogs::Get().Innermost(), nullptr);
    PumpFor(100ms);  // requests still on their way to the destroyed window fail harmlessly
  }
}

TEST(ModalDialogs, TheOuterOfTwoDestroyedEndsAfterTheInnerIsCancelled) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  Watchdog watchdog(30s, "two message boxes, the outer one destroyed");
  std::vector<std::string> ended;  // innermost first, as they end
  CallAfter([&] {
    CallAfter(DestroyFromInside("^Outer box$"));
    const int inner = MessageBoxA(nullptr, "Inner.", "Inner box", MB_ICONERROR);
    ended.push_back("inner " + std::to_string(inner));
  });
  const int outer = MessageBoxA(nullptr, "Outer.", "Outer box", MB_ICONERROR);
  ended.push_back("outer " + std::to_string(outer));
  EXPECT_EQ(ended, (std::vector<std::string>{"inner 2", "outer 2"}));
  EXPECT_EQ(ModalDialogs::Get().Innermost(), nullptr);
  PumpFor(100ms);
}

}  // namespace
