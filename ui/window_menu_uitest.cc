// The window menus of the program's dialogs, popped up for real (from the
// keyboard and by a right click on the background) and operated with keys:
// the About item opens the About box, Close ends the dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <wx/uiaction.h>

#include "res/resource.h"
#include "testing/ui_test_support.h"
#include "ui/about_dlg.h"
#include "ui/advanced_dlg.h"
#include "ui/main_dlg.h"

namespace {

using namespace std::chrono_literals;

// Presses Down `downs` times and Enter once the dialog's window menu is open.
void ChooseWhenTheMenuOpens(wxWindow* dialog, const int& downs) {
  dialog->Bind(wxEVT_MENU_OPEN, [&downs](wxMenuEvent&) {
    CallAfter([&downs] {
      wxUIActionSimulator keys;
      for (int i = 0; i < downs; ++i) keys.Char(WXK_DOWN);
      keys.Char(WXK_RETURN);
    });
  });
}

// Opens the window menu of `dialog` the way `how` names.
void OpenWindowMenu(wxWindow* dialog, const std::string& how) {
  if (how == "Shift+F10") {
    SendKey(dialog, WXK_F10, wxMOD_SHIFT);
  } else if (how == "Menu key") {
    SendKey(dialog, WXK_MENU);
  } else {
    wxContextMenuEvent click(wxEVT_CONTEXT_MENU, dialog->GetId(), dialog->ClientToScreen(wxPoint(5, 5)));
    click.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(click);
  }
}

const char* const kWays[] = {"Shift+F10", "Menu key", "right click"};

TEST(WindowMenu, AboutFromTheMainDialogsMenu) {
  CMainDlg dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.Show();
  PumpEvents();
  // Minimize, Close, (separator), Sector Map, (three items grayed before a
  // scan, which the keys pass over), (separator), About.
  const int downs = 4;
  ChooseWhenTheMenuOpens(&dlg, downs);
  for (const char* how : kWays) {
    SCOPED_TRACE(how);
    Watchdog watchdog(20s, std::string("the About item chosen after ") + how);
    ModalAnswerer answers([](wxDialog*) { return wxID_OK; });
    OpenWindowMenu(&dlg, how);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].kind, typeid(CAboutDlg).name());
  }
  dlg.Hide();
}

TEST(WindowMenu, CloseFromTheMenuEndsTheDialog) {
  const struct {
    const char* dialog;
    std::function<CDialog*()> make;
    int downs;  // to the Close item
  } dialogs[] = {
      {"main dialog", [] { return new CMainDlg; }, 2},  // Minimize, Close
      {"Advanced Options", [] { return new CAdvancedDlg; }, 1},
      {"About box", [] { return new CAboutDlg; }, 1},
  };
  for (const auto& d : dialogs) {
    for (const char* how : kWays) {
      SCOPED_TRACE(std::string(d.dialog) + ", " + how);
      Watchdog watchdog(20s, std::string("Close chosen from the window menu of the ") + d.dialog);
      std::unique_ptr<CDialog> dlg(d.make());
      ChooseWhenTheMenuOpens(dlg.get(), d.downs);
      CallAfter([&] { OpenWindowMenu(dlg.get(), how); });
      EXPECT_EQ(dlg->DoModal(), IDCANCEL);
    }
  }
}

}  // namespace
