// Drives the real desktop program from outside, as a user at the keyboard
// does: the program runs as a process of its own on the tests' display, its
// windows are found by title and keys and clicks reach them through the
// display as real input (xdotool). Window tests that use it skip when
// xdotool is missing, and those that need a window manager's frame (close
// box, Alt+F4) when none runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// Whether xdotool is installed.
bool XdotoolAvailable();
// Whether a window manager runs on the display.
bool WindowManagerRuns();

class ProgramDriver {
 public:
  // Starts the desktop program with `args` and XDG_CONFIG_HOME set to
  // `configHome`, and waits up to 20 s for its main window, or for the
  // first window whose title matches `firstTitle` when one is given.
  ProgramDriver(const std::vector<std::string>& args, const std::string& configHome,
                const std::string& firstTitle = "");
  // Kills the program if it still runs.
  ~ProgramDriver();
  ProgramDriver(const ProgramDriver&) = delete;
  ProgramDriver& operator=(const ProgramDriver&) = delete;

  // The main window's id (or the first window's); empty when it did not
  // appear.
  const std::string& MainWindow() const { return main_; }

  // A visible window of the program whose title matches the extended
  // regular expression `title`, waiting up to `limit`; empty when none came.
  std::string WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const;
  // Waits up to `limit` until no visible window of the program has a
  // matching title; true when none has.
  bool WaitForNoWindow(const std::string& title, std::chrono::milliseconds limit) const;

  // Activates `window`, then presses `keys` (xdotool's key names, separated
  // by spaces: "Tab alt+s Escape") one after another.
  void Keys(const std::string& window, const std::string& keys) const;
  // Activates `window`, then types `text`.
  void Type(const std::string& window, const std::string& text) const;
  // Clicks the close box in the window manager's frame of `window`; false
  // when the frame cannot be found.
  bool ClickCloseBox(const std::string& window) const;
  // Clicks the middle of the rectangle at (`x`, `y`), `width` x `height`
  // pixels, of `window`'s client area.
  void Click(const std::string& window, int x, int y, int width, int height) const;

  // Where `window`'s client area is on the screen, in pixels; all zero
  // when it cannot be found.
  struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Overlaps(const Rect& o) const {
      return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
  };
  Rect Geometry(const std::string& window) const;

  // Whether the program still runs.
  bool Running();
  // Waits up to `limit` for the program's end and returns its wait status;
  // -1 when it did not end (it is then killed).
  int WaitForEnd(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int endStatus_ = -1;
  std::string main_;
};
