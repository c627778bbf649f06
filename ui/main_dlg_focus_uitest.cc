// The main dialog's keyboard focus: it starts on the output panel, the first
// tab stop of the template, so a key pressed right after start-up opens
// nothing; Tab walks the template's tab stops, which the progress bar and
// the animation are not. The panel is read-only: typing changes nothing in
// it and Enter presses the default button.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include <string>

#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "res/resource.h"
#include "testing/ui_test_support.h"
#include "ui/main_dlg.h"

namespace {

using namespace std::chrono_literals;

int FocusedId() {
  wxWindow* focus = wxWindow::FindFocus();
  return focus != nullptr ? focus->GetId() : 0;
}

TEST(MainDlgFocus, StartsOnTheOutputPanelAndTabWalksTheTemplatesTabStops) {
  // The buttons at the bottom left to right: Drive A, Start, Close, Advanced.
  const std::vector<int> tabStops = {IDC_OUTPUT,  IDC_SHOW_ADVANCED, IDC_HELP_BUTTON, IDC_SELECT_OUTPUT,
                                     IDC_DRIVE_A, IDC_START,         IDOK,            IDC_ADVANCED};
  Watchdog watchdog(30s, "walking the main dialog's tab stops");
  CMainDlg dlg;
  int first = 0;
  std::vector<int> walked;
  std::vector<int> focusable;
  CallAfter([&] {
    PumpUntil([] { return wxWindow::FindFocus() != nullptr; }, 10s);
    first = FocusedId();
    for (wxWindow* child : dlg.GetChildren()) {
      if (child->CanAcceptFocusFromKeyboard()) focusable.push_back(child->GetId());
    }
    // Real Tab presses from the keyboard, one round and back to the start.
    dlg.Raise();
    wxUIActionSimulator pointer;
    pointer.MouseMove(dlg.GetScreenRect().GetPosition() + wxPoint(2, 2));
    for (std::size_t i = 0; i < tabStops.size(); ++i) {
      const int before = FocusedId();
      wxUIActionSimulator keys;
      keys.Char(WXK_TAB);
      PumpUntil([before] { return FocusedId() != before; }, 5s);
      walked.push_back(FocusedId());
    }
    SendKey(&dlg, WXK_ESCAPE);
  });
  dlg.DoModal();
  EXPECT_EQ(first, IDC_OUTPUT);
  EXPECT_EQ(focusable, tabStops);
  std::vector<int> expectedWalk(tabStops.begin() + 1, tabStops.end());
  expectedWalk.push_back(IDC_OUTPUT);
  EXPECT_EQ(walked, expectedWalk);
}

TEST(MainDlgFocus, TheOutputPanelTakesNoTypingAndEnterPressesStart) {
  Watchdog watchdog(30s, "typing into the output panel");
  CMainDlg dlg;
  std::string typed;
  bool chooserOpened = false;
  CallAfter([&] {
    PumpUntil([] { return wxWindow::FindFocus() != nullptr; }, 10s);
    auto* panel = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(IDC_OUTPUT));
    panel->ChangeValue("Finished scanning disk.");
    panel->SetFocus();
    dlg.Raise();
    wxUIActionSimulator keys;
    keys.Text("xyz");
    keys.Char(WXK_BACK);
    PumpFor(200ms);
    typed = panel->GetValue().utf8_string();
    // Enter: Start, which asks for the output file first.
    ModalAnswerer answers([&](wxDialog*) { return static_cast<int>(wxID_CANCEL); });
    keys.Char(WXK_RETURN);
    PumpUntil([&] { return !answers.Seen().empty(); }, 5s);
    chooserOpened = !answers.Seen().empty() && answers.Seen()[0].kind == "file";
    SendKey(&dlg, WXK_ESCAPE);
  });
  dlg.DoModal();
  EXPECT_EQ(typed, "Finished scanning disk.");
  EXPECT_TRUE(chooserOpened) << "Enter in the panel did not press Start";
}

}  // namespace
