#include "platform/gui/system_menu.h"

#include <wx/menu.h>
#include <wx/window.h>

#include "platform/gui/ansi_text.h"

namespace {

std::function<UINT(const CMenu&)>& TrackHandler() {
  static std::function<UINT(const CMenu&)> handler;
  return handler;
}

}  // namespace

void CMenu::SetTrackHandlerForTesting(std::function<UINT(const CMenu&)> choose) { TrackHandler() = std::move(choose); }

BOOL CMenu::AppendMenu(UINT flags, UINT id, const char* text) {
  if (flags & MF_SEPARATOR) {
    items_.push_back({MF_SEPARATOR, 0, {}});
    return 1;
  }
  if (text == nullptr || *text == '\0') return 0;
  items_.push_back({MF_STRING, id, text});
  return 1;
}

UINT CMenu::TrackPopupMenu(wxWindow* owner, const wxPoint& pos) const {
  if (owner == nullptr || items_.empty()) return 0;
  if (TrackHandler()) return TrackHandler()(*this);
  wxMenu menu;
  for (const Item& item : items_) {
    if (item.flags & MF_SEPARATOR) {
      menu.AppendSeparator();
    } else {
      menu.Append(static_cast<int>(item.id), AnsiToWx(item.text));
    }
  }
  const int chosen = owner->GetPopupMenuSelectionFromUser(menu, pos);
  return chosen == wxID_NONE ? 0 : static_cast<UINT>(chosen);
}
