/*
 * Starts the desktop program as a child process and steers it through short shell commands. A
 * title search yields a window id as text, and that id is what the key, typing, click and geometry
 * calls take. Waiting is done by polling against a steady-clock deadline. The child's pid and its
 * ended flag are shared by the calls that check, await or kill it, so that it is reaped just once.
 */
#include "ui/program_driver.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "testing/run_shell.h"

namespace {

using namespace std::chrono_literals;

// `text` quoted for the shell.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quoted run, adds an escaped quote and opens a new run: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

bool XdotoolAvailable() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

bool WindowManagerRuns() {
  return RunShell("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").second.find("window id") != std::string::npos;
}

ProgramDriver::ProgramDriver(const std::vector<std::string>& args, const std::string& configHome,
                             const std::string& firstTitle) {
  pid_ = ::fork();
  // A failed fork leaves the window id empty, which callers see through MainWindow().
  if (pid_ < 0) return;
  if (pid_ == 0) {
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    // The pointers borrow from `args`, which is enough because execv replaces the process image.
    // The variable is set in the child only, so the caller's environment stays as it was.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(SCRIVLET_GUI_PATH));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(SCRIVLET_GUI_PATH, argv.data());
    ::_exit(127);
  }
  main_ = WaitForWindow(firstTitle.empty() ? "^Scrivlet \\(BETA" : firstTitle, 20s);
}

ProgramDriver::~ProgramDriver() {
  // Once reaped, the pid may belong to another process, so it must not be signalled again.
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string ProgramDriver::WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // --all demands that both the pid and the title match; several hits come one per line, and the
    // first is taken.
    const auto found = RunShell("xdotool search --all --onlyvisible --pid " + std::to_string(pid_) + " --name " +
                                Quoted(title) + " 2>/dev/null");
    if (found.first == 0 && !found.second.empty()) return FirstLine(found.second);
    // Checked after the search, so even a limit of zero looks once.
    if (std::chrono::steady_clock::now() >= deadline) return "";
    std::this_thread::sleep_for(50ms);
  }
}

bool ProgramDriver::WaitForNoWindow(const std::string& title, std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto found = RunShell("xdotool search --all --onlyvisible --pid " + std::to_string(pid_) + " --name " +
                                Quoted(title) + " 2>/dev/null");
    // Empty output alone decides, since xdotool's exit status is nonzero when nothing matches.
    if (found.second.empty()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

void ProgramDriver::Keys(const std::string& window, const std::string& keys) const {
  RunShell("xdotool windowactivate --sync " + window + " >/dev/null 2>&1; sleep 0.2");
  std::istringstream each(keys);
  // Splits at whitespace: "Tab alt+s" becomes two presses, each followed by a pause for the
  // program to react.
  for (std::string key; each >> key;) {
    RunShell("xdotool key --clearmodifiers " + Quoted(key) + " 2>/dev/null");
    std::this_thread::sleep_for(150ms);
  }
}

void ProgramDriver::Type(const std::string& window, const std::string& text) const {
  RunShell("xdotool windowactivate --sync " + window + " >/dev/null 2>&1; sleep 0.2");
  RunShell("xdotool type --delay 20 " + Quoted(text) + " 2>/dev/null");
  std::this_thread::sleep_for(150ms);
}

bool ProgramDriver::ClickCloseBox(const std::string& window) const {
  // The frame's extents around the client area: left, right, top, bottom.
  const std::string extents = RunShell("xprop -id " + window + " _NET_FRAME_EXTENTS 2>/dev/null").second;
  const std::size_t eq = extents.find('=');
  if (eq == std::string::npos) return false;
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  if (std::sscanf(extents.c_str() + eq + 1, " %d, %d, %d, %d", &left, &right, &top, &bottom) != 4 || top <= 0) {
    return false;
  }
  const Rect client = Geometry(window);
  if (client.width == 0) return false;
  // The close box is the last button at the title bar's right end.
  const int boxX = client.x + client.width + right - top / 2 - 2;
  // For a client area at (100, 80), 400 wide, with right 4 and top 30, the click lands at (487,
  // 64): half a title bar's height in from the frame's right edge.
  const int boxY = client.y - top / 2 - 1;
  RunShell("xdotool mousemove --sync " + std::to_string(boxX) + " " + std::to_string(boxY) +
           " sleep 0.2 click 1 2>/dev/null");
  return true;
}

ProgramDriver::Rect ProgramDriver::Geometry(const std::string& window) const {
  const std::string info = RunShell("xwininfo -id " + window + " 2>/dev/null").second;
  const auto field = [&info](const char* name, int& value) {
    const std::size_t at = info.find(name);
    return at != std::string::npos && std::sscanf(info.c_str() + at + std::string(name).size(), " %d", &value) == 1;
  };
  Rect r;
  // One missing field discards them all, so callers can take zero width as failure.
  if (!field("Absolute upper-left X:", r.x) || !field("Absolute upper-left Y:", r.y) || !field("Width:", r.width) ||
      !field("Height:", r.height)) {
    return {};
  }
  return r;
}

void ProgramDriver::Click(const std::string& window, int x, int y, int width, int height) const {
  RunShell("xdotool windowactivate --sync " + window + " >/dev/null 2>&1; xdotool mousemove --window " + window +
           " --sync " + std::to_string(x + width / 2) + " " + std::to_string(y + height / 2) +
           " sleep 0.1 click 1 2>/dev/null");
}

bool ProgramDriver::Running() {
  if (pid_ <= 0 || ended_) return false;
  int status = 0;
  // With WNOHANG the call returns 0 while the child runs; the pid comes back once, so the status
  // is kept here.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    ended_ = true;
    endStatus_ = status;
    return false;
  }
  return true;
}

int ProgramDriver::WaitForEnd(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      // endStatus_ keeps its initial -1, so later calls return -1 as well.
      ended_ = true;
      return -1;
    }
    std::this_thread::sleep_for(20ms);
  }
  return endStatus_;
}
