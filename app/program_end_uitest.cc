// The real program ended from outside while idle, as a session or a window
// manager ends it: by SIGTERM, SIGHUP or its window destroyed under it. It
// ends in order each time: exit status 0 and the settings saved.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "testing/run_shell.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Waits up to `limit` for `child` to end; its wait status, or -1 when it
// did not end (it is then killed).
int WaitForEnd(pid_t child, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(20ms);
  }
  return status;
}

TEST(ProgramEnd, InOrderWhenSignalledOrItsWindowIsDestroyed) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  const struct {
    const char* name;
    int signal;  // 0: destroy the window instead
  } endings[] = {
      {"SIGTERM", SIGTERM},
      {"SIGHUP", SIGHUP},
      {"window destroyed (xdotool windowclose)", 0},
  };
  const std::string image = std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-disk.img";
  for (const auto& e : endings) {
    SCOPED_TRACE(e.name);
    ScopedTempDir dir;
    const std::string config = dir / "config";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      ::execl(SCRIVLET_GUI_PATH, SCRIVLET_GUI_PATH, "--drive-a", image.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto window = RunShell("timeout 20 xdotool search --all --sync --onlyvisible --pid " + std::to_string(child) +
                                 " --name 'Scrivlet \\(BETA' 2>/dev/null");
    ASSERT_EQ(window.first, 0);
    const std::string id = window.second.substr(0, window.second.find('\n'));
    if (e.signal != 0) {
      ::kill(child, e.signal);
    } else {
      RunShell("xdotool windowclose " + id + " 2>&1");
    }
    const int status = WaitForEnd(child, 20s);
    ASSERT_NE(status, -1) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(config + "/Halvorn/Scrivlet.reg"));
  }
}

}  // namespace
