#include "platform/gui/system_menu.h"

#include <wx/menu.h>
#include <wx/window.h>

#include "platform/gui/ansi_text.h"

namespace {

// The toolkit takes menu ids below 0x7FFF only, so the pop-up numbers its
// items by position from here; the Windows command ids (SC_CLOSE is 0xF060)
// stay in the items and are what TrackPopupMenu returns.
constexpr int kFirstToolkitId = 1;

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

UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
  for (Item& item : items_) {
    if ((item.flags & MF_SEPARATOR) || item.id != id) continue;
    const UINT before = item.flags & MF_GRAYED;
    item.flags = (item.flags & ~MF_GRAYED) | (enable & MF_GRAYED);
    return before;
  }
  return static_cast<UINT>(-1);
}

UINT CMenu::TrackPopupMenu(wxWindow* owner, const wxPoint& pos) const {
  if (owner == nullptr || items_.empty()) return 0;
  if (TrackHandler()) return TrackHandler()(*this);
  wxMenu menu;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].flags & MF_SEPARATOR) {
      menu.AppendSeparator();
    } else {
      const int id = kFirstToolkitId + static_cast<int>(i);
      menu.Append(id, AnsiToWx(items_[i].text));
      if (items_[i].flags & MF_GRAYED) menu.Enable(id, false);
    }
  }
  const int chosen = owner->GetPopupMenuSelectionFromUser(menu, pos) - kFirstToolkitId;
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= items_.size()) return 0;
  return items_[static_cast<std::size_t>(chosen)].id;
}
