// The modal dialogs running now, innermost last: every dialog the toolkit
// runs modally (the program's own, message boxes, file choosers), also
// those it keeps outside its list of top-level windows. It ends those above
// a dialog that has to end (its window destroyed from outside, the program
// told to end), innermost first. A running dialog whose own window is
// destroyed from outside (a window manager, `xdotool windowclose`) is
// cancelled, once those above it are, unless it handles that itself (the
// program's dialogs end as by their close box).
#pragma once

#include <functional>
#include <vector>

#include <wx/modalhook.h>

class wxDialog;

class ModalDialogs : public wxModalDialogHook {
 public:
  // The process's one list; it starts watching at the first call. The
  // toolkit asks the hooks registered later first, so a dialog this list
  // sees is one that runs.
  static ModalDialogs& Get();

  // The innermost one; null when none runs.
  wxDialog* Innermost() const { return open_.empty() ? nullptr : open_.back().dialog; }

  // Cancels (wxID_CANCEL) the modal dialogs running above `keep` (all of
  // them when `keep` is null or not running), innermost first, each once
  // the toolkit has left the loop of the one before; then calls `then` on
  // the loop that runs `keep` (or the outermost one). Returns at once when
  // something is to be cancelled: the rest happens as the toolkit's loops
  // come round, and a dialog that would open meanwhile is cancelled before
  // it shows. Requests add up, one to a `keep` (the later replaces the
  // earlier): each `then` comes once every dialog above its `keep` is gone,
  // the innermost `keep` first; a `keep` that ends before drops its `then`.
  void EndAllAbove(wxDialog* keep, std::function<void()> then);

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

 private:
  struct Running {
    wxDialog* dialog;
    unsigned long destroyWatch;  // 0: not watched (yet)
  };
  struct Request {
    wxDialog* keep;
    std::function<void()> then;
  };

  ModalDialogs() { Register(); }
  bool IsRunning(const wxDialog* dialog) const;
  // Watches the native window of `dialog` (on its outermost entry, which
  // ends last) if it runs, is not watched yet and has a native window.
  void WatchWindow(wxDialog* dialog);
  void OnWindowLost(wxDialog* dialog);
  // Carries out what is due now, until a dialog's loop must be left first.
  void EndNext();

  std::vector<Running> open_;
  std::vector<Request> requests_;
  wxDialog* leaving_ = nullptr;  // cancelled; its loop is not left yet
};
