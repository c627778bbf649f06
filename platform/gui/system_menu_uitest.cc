// The window menu popped up for real and operated from the keyboard: every
// item, whatever its Windows command number, can be chosen, and the choice
// comes back as that number.
#include "platform/gui/system_menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <wx/dialog.h>
#include <wx/uiaction.h>

#include "testing/ui_test_support.h"

namespace {

using namespace std::chrono_literals;

// The default items of a dialog with a minimize box, and the About item.
CMenu WindowMenu() {
  CMenu menu;
  menu.AppendMenu(MF_STRING, SC_MINIMIZE, "Mi&nimize");
  menu.AppendMenu(MF_STRING, SC_CLOSE, "&Close");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, 0x0010, "&About Scrivlet...");
  return menu;
}

TEST(SystemMenu, EveryItemCanBeChosenFromTheRealPopUp) {
  const struct {
    const char* name;
    int downs;  // presses of the Down key before Enter; -1: Escape instead
    UINT chosen;
  } cases[] = {
      {"Minimize", 1, SC_MINIMIZE},
      {"Close", 2, SC_CLOSE},
      {"About, past the separator", 3, 0x0010},
      {"nothing (Escape)", -1, 0},
  };
  wxDialog owner(nullptr, wxID_ANY, "owner", wxPoint(100, 100), wxSize(300, 200));
  owner.Show();
  PumpEvents();
  const CMenu menu = WindowMenu();
  int downs = 0;
  // Once the pop-up is open (it then holds the keyboard), the keys.
  owner.Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent&) {
    CallAfter([&downs] {
      wxUIActionSimulator keys;
      if (downs < 0) {
        keys.Char(WXK_ESCAPE);
        return;
      }
      for (int i = 0; i < downs; ++i) keys.Char(WXK_DOWN);
      keys.Char(WXK_RETURN);
    });
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Watchdog watchdog(20s, std::string("choosing ") + c.name + " from the window menu");
    downs = c.downs;
    EXPECT_EQ(menu.TrackPopupMenu(&owner, wxPoint(10, 10)), c.chosen);
  }
  owner.Hide();
}

}  // namespace
