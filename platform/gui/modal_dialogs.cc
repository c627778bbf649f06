#include "platform/gui/modal_dialogs.h"

#include <algorithm>
#include <utility>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/weakref.h>

#include "platform/gui/native_window.h"

namespace {

// Asks `dialog` to end as its Cancel button would. Its loop is left only
// when control comes back to that loop.
void Cancel(wxDialog* dialog) {
  if (dialog->IsModal()) {
    dialog->EndModal(wxID_CANCEL);
  } else {
    // The toolkit's own message box, or a dialog ended already whose loop
    // is on its way out.
    CancelNativeMessageBox(dialog);
  }
}

}  // namespace

ModalDialogs& ModalDialogs::Get() {
  static ModalDialogs* dialogs = new ModalDialogs;  // registered with the toolkit for the whole run
  return *dialogs;
}

int ModalDialogs::Enter(wxDialog* dialog) {
  // Ending: nothing new opens (it would hold the loops below it).
  if (!requests_.empty()) return wxID_CANCEL;
  // The toolkit runs some dialogs through two hooked calls, one inside the
  // other: the outer one is watched and ends last.
  const bool inner = IsRunning(dialog);
  open_.push_back({dialog, 0});
  if (inner) return wxID_NONE;
  WatchWindow(dialog);
  if (dialog->GetHandle() == nullptr) {
    // Message boxes make their window only once they run.
    wxTheApp->CallAfter([this, weak = wxWeakRef<wxDialog>(dialog)] {
      if (weak) WatchWindow(weak.get());
    });
  }
  return wxID_NONE;  // runs as usual
}

void ModalDialogs::Exit(wxDialog* dialog) {
  const auto it = std::find_if(open_.rbegin(), open_.rend(), [dialog](const Running& r) { return r.dialog == dialog; });
  if (it != open_.rend()) {
    StopWatchingForeignDestroy(dialog, it->destroyWatch);
    open_.erase(std::next(it).base());
  }
  if (IsRunning(dialog)) return;
  std::erase_if(requests_, [dialog](const Request& r) { return r.keep == dialog; });
  if (dialog != leaving_) return;
  leaving_ = nullptr;
  // Going on from here would run inside the end of the dialog's own
  // ShowModal: go on from the loop around it instead.
  if (!requests_.empty()) wxTheApp->CallAfter([this] { EndNext(); });
}

bool ModalDialogs::IsRunning(const wxDialog* dialog) const {
  return std::any_of(open_.begin(), open_.end(), [dialog](const Running& r) { return r.dialog == dialog; });
}

void ModalDialogs::WatchWindow(wxDialog* dialog) {
  const auto it = std::find_if(open_.begin(), open_.end(), [dialog](const Running& r) { return r.dialog == dialog; });
  if (it == open_.end() || it->destroyWatch != 0) return;
  it->destroyWatch = WatchForeignDestroy(dialog, [this, dialog] {
    wxTheApp->CallAfter([this, weak = wxWeakRef<wxDialog>(dialog)] {
      if (weak) OnWindowLost(weak.get());
    });
  });
}

void ModalDialogs::OnWindowLost(wxDialog* dialog) {
  if (IsRunning(dialog)) EndAllAbove(dialog, [dialog] { Cancel(dialog); });
}

void ModalDialogs::EndAllAbove(wxDialog* keep, std::function<void()> then) {
  if (!IsRunning(keep)) keep = nullptr;
  const auto same =
      std::find_if(requests_.begin(), requests_.end(), [keep](const Request& r) { return r.keep == keep; });
  if (same != requests_.end()) {
    same->then = std::move(then);
  } else {
    requests_.push_back({keep, std::move(then)});
  }
  EndNext();
}

void ModalDialogs::EndNext() {
  // Never waits here: a dialog's loop ends only once control has returned
  // to it, and the toolkit calls Exit when it has.
  while (leaving_ == nullptr && !requests_.empty()) {
    wxDialog* innermost = Innermost();
    const auto due =
        std::find_if(requests_.begin(), requests_.end(), [innermost](const Request& r) { return r.keep == innermost; });
    if (due != requests_.end()) {
      auto then = std::move(due->then);
      requests_.erase(due);
      if (then) then();
    } else if (innermost != nullptr) {
      leaving_ = innermost;
      Cancel(innermost);
    } else {
      requests_.clear();  // cannot happen: a request's dialog that ends takes its request along
    }
  }
}
