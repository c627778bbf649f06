// CMenu: the window menu of a dialog (what Windows calls its system menu).
// GTK gives a program no access to the window manager's own menu, so each
// dialog keeps this menu itself and shows it as a pop-up (CDialog opens it on
// a right click on the dialog's background, on Shift+F10, on the Menu key and
// on Alt+Space). A command chosen from it reaches the dialog's OnSysCommand.
// On Windows the system's own window menu shows its items too, and Alt+Space
// opens that one (dialog_system_menu_win32.cc).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

class wxWindow;
class wxPoint;

#ifndef MF_STRING  // Windows' own header has them, with these values
// Item kinds for AppendMenu, and states for EnableMenuItem.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;  // shown, but cannot be chosen
inline constexpr UINT MF_SEPARATOR = 0x0800;

// System commands of the default items.
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_CLOSE = 0xF060;
#endif

// Windows' own header makes this name a macro for its own call: the header
// comes first, so that here and after it the name is the menu's.
#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#undef AppendMenu
#endif

class CMenu {
 public:
  struct Item {
    UINT flags;        // MF_STRING (with MF_GRAYED when it cannot be chosen) or MF_SEPARATOR
    UINT id;           // command id; 0 for a separator
    std::string text;  // Windows-1252, with & before a mnemonic letter
  };

  // Appends a separator (MF_SEPARATOR) or a string item with command `id`
  // and `text` at the end. False for a string item without text.
  BOOL AppendMenu(UINT flags, UINT id = 0, const char* text = nullptr);
  void RemoveAll() { items_.clear(); }
  // Makes the item with command `id` choosable (MF_ENABLED) or not
  // (MF_GRAYED). Returns its state before, or (UINT)-1 when there is no
  // such item.
  UINT EnableMenuItem(UINT id, UINT enable);

  const std::vector<Item>& Items() const { return items_; }

  // Shows the menu as a pop-up at `pos` (client coordinates of `owner`) and
  // waits until it closes. Returns the chosen command, or 0 when none.
  UINT TrackPopupMenu(wxWindow* owner, const wxPoint& pos) const;

  // Makes TrackPopupMenu return `choose(menu)` instead of showing a pop-up
  // (tests); an empty function restores the pop-up.
  static void SetTrackHandlerForTesting(std::function<UINT(const CMenu&)> choose);

 private:
  std::vector<Item> items_;
};
