#include "platform/gui/modal_dialogs.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>

namespace {

constexpr std::chrono::seconds kLeaveLimit{3};

}  // namespace

ModalDialogs& ModalDialogs::Get() {
  static ModalDialogs* dialogs = new ModalDialogs;  // registered with the toolkit for the whole run
  return *dialogs;
}

int ModalDialogs::Enter(wxDialog* dialog) {
  open_.push_back(dialog);
  return wxID_NONE;  // runs as usual
}

void ModalDialogs::Exit(wxDialog* dialog) {
  const auto it = std::find(open_.rbegin(), open_.rend(), dialog);
  if (it != open_.rend()) open_.erase(std::next(it).base());
}

void ModalDialogs::EndAllAbove(wxDialog* keep, std::function<void()> then) {
  keep_ = std::find(open_.begin(), open_.end(), keep) != open_.end() ? keep : nullptr;
  then_ = std::move(then);
  leaving_ = nullptr;
  EndNext();
}

void ModalDialogs::EndNext() {
  // A loop ends only when control returns to it: wait for that, but not
  // for ever (a loop the toolkit does not leave must not hold the rest).
  if (leaving_ != nullptr && wxEventLoopBase::GetActive() == leaving_ &&
      std::chrono::steady_clock::now() < leavingSince_ + kLeaveLimit) {
    wxTheApp->CallAfter([this] { EndNext(); });
    return;
  }
  leaving_ = nullptr;
  wxDialog* innermost = Innermost();
  if (innermost != nullptr && innermost != keep_ && innermost->IsModal()) {
    leaving_ = wxEventLoopBase::GetActive();
    leavingSince_ = std::chrono::steady_clock::now();
    innermost->EndModal(wxID_CANCEL);
    wxTheApp->CallAfter([this] { EndNext(); });
    return;
  }
  if (then_) std::exchange(then_, nullptr)();
}
