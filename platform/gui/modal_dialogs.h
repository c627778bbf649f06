// The modal dialogs running now, innermost last: every dialog the toolkit
// runs modally (the program's own, message boxes, file choosers), also
// those it keeps outside its list of top-level windows.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <wx/modalhook.h>

class wxDialog;
class wxEventLoopBase;

class ModalDialogs : public wxModalDialogHook {
 public:
  // The process's one list; it starts watching at the first call.
  static ModalDialogs& Get();

  // The innermost one; null when none runs.
  wxDialog* Innermost() const { return open_.empty() ? nullptr : open_.back(); }

  // Cancels (wxID_CANCEL) the modal dialogs running above `keep` (all of
  // them when `keep` is null or not running), innermost first, each once
  // the toolkit has left the loop of the one before; then calls `then`, on
  // the loop that runs `keep` (or the outermost one).
  void EndAllAbove(wxDialog* keep, std::function<void()> then);

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

 private:
  ModalDialogs() { Register(); }
  void EndNext();

  std::vector<wxDialog*> open_;
  wxDialog* keep_ = nullptr;
  std::function<void()> then_;
  wxEventLoopBase* leaving_ = nullptr;  // the loop of the dialog ended last
  std::chrono::steady_clock::time_point leavingSince_;
};
