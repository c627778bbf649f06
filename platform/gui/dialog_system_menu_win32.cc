// Windows: the system draws the dialog's window menu itself (the title
// bar's icon, Alt+Space). The items the program adds to its window menu are
// put at the end of that menu each time it opens, as the program's state
// at that moment has them (OnInitMenuPopup), and the commands they send
// come back to OnSysCommand.
#include <wx/msw/wrapwin.h>

#include "platform/gui/ansi_text.h"
#include "platform/gui/dialog.h"

namespace {

// Commands of the system's own below this; the program's are below it and
// multiples of 16, as Windows asks of a window menu's commands.
constexpr UINT kFirstSystemCommand = 0xF000;

// Whether `id` is a command the program added (not the system's).
bool ProgramCommand(UINT id) { return id != 0 && id < kFirstSystemCommand; }

}  // namespace

WXLRESULT CDialog::MSWWindowProc(WXUINT message, WXWPARAM wParam, WXLPARAM lParam) {
  if (hasSystemMenu_ && message == WM_INITMENUPOPUP && HIWORD(lParam) != 0) {
    OnInitMenuPopup(&systemMenu_);
    MirrorSystemMenu();
  } else if (message == WM_SYSCOMMAND && ProgramCommand(static_cast<UINT>(wParam & 0xFFF0))) {
    OnSysCommand(static_cast<UINT>(wParam), lParam);
    return 0;
  }
  return wxDialog::MSWWindowProc(message, wParam, lParam);
}

void CDialog::MirrorSystemMenu() {
  const HMENU menu = ::GetSystemMenu(static_cast<HWND>(GetHWND()), FALSE);
  if (menu == nullptr) return;
  // What an earlier opening put there: the program's items and the
  // separators among and before them, all at the end.
  for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i) {
    const UINT id = ::GetMenuItemID(menu, i);
    const bool separator = (::GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) != 0;
    if (!ProgramCommand(id) && !separator) break;
    ::DeleteMenu(menu, i, MF_BYPOSITION);
  }
  // The program's items, each with the separator before it in its own menu.
  bool separatorPending = false;
  for (const CMenu::Item& item : systemMenu_.Items()) {
    if ((item.flags & MF_SEPARATOR) != 0) {
      separatorPending = true;
    } else if (ProgramCommand(item.id)) {
      if (separatorPending) ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      separatorPending = false;
      const UINT state = (item.flags & MF_GRAYED) != 0 ? MF_GRAYED : MF_ENABLED;
      ::AppendMenuW(menu, MF_STRING | state, item.id, AnsiToWx(item.text).wc_str());
    }
  }
}
