// Mnemonics of labels and group boxes, pressed on the real keyboard: as in
// a Windows dialog, Alt and the letter move the focus to the first tab stop
// after the label or group box, and never change a control's value.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <wx/checkbox.h>
#include <wx/uiaction.h>

#include "res/resource.h"
#include "testing/ui_test_support.h"
#include "ui/advanced_dlg.h"
#include "ui/main_dlg.h"

namespace {

using namespace std::chrono_literals;

int FocusedId() {
  wxWindow* focus = wxWindow::FindFocus();
  return focus != nullptr ? focus->GetId() : 0;
}

// Gives `dlg` the keyboard and presses Alt+`letter` there; returns the id
// of the control that has the focus afterwards.
int PressAlt(wxWindow* dlg, char letter, int startFocus) {
  dlg->Raise();
  dlg->FindWindow(startFocus)->SetFocus();
  wxUIActionSimulator input;
  input.MouseMove(dlg->GetScreenRect().GetPosition() + wxPoint(2, 2));
  PumpUntil([startFocus] { return FocusedId() == startFocus; }, 5s);
  input.Char(letter, wxMOD_ALT);
  PumpUntil([startFocus] { return FocusedId() != startFocus; }, 2s);
  return FocusedId();
}

TEST(Mnemonics, GroupBoxesInAdvancedOptionsMoveTheFocusAndToggleNothing) {
  const struct {
    char letter;
    int focus;  // the first tab stop after the group box
  } keys[] = {
      {'c', IDC_ALPHABETICAL},     // "A&cceptable Characters"
      {'w', IDC_MAX_WORD_LENGTH},  // "&Word Properties"
      {'o', IDC_PRESET},           // "&Other"
      {'c', IDC_ALPHABETICAL},     // again: still nothing toggled
  };
  Watchdog watchdog(60s, "Advanced Options' mnemonics");
  CAdvancedDlg dlg;
  dlg.m_bAlphabetical = dlg.m_bNumeric = dlg.m_bPunctuation = TRUE;
  dlg.m_nMaxWordLength = 20;
  dlg.m_nMaxDirtiness = 3;
  CallAfter([&] {
    PumpUntil([] { return wxWindow::FindFocus() != nullptr; }, 10s);
    for (const auto& k : keys) {
      SCOPED_TRACE(std::string("Alt+") + k.letter);
      EXPECT_EQ(PressAlt(&dlg, k.letter, IDCANCEL), k.focus);
      EXPECT_TRUE(dlg.m_chkAlphabetical->GetValue());
      EXPECT_TRUE(dlg.m_chkNumeric->GetValue());
      EXPECT_TRUE(dlg.IsModal());
    }
    SendKey(&dlg, WXK_ESCAPE);
  });
  dlg.DoModal();
}

TEST(Mnemonics, TheOutputLabelOfTheMainDialogFocusesThePanel) {
  Watchdog watchdog(30s, "the main dialog's label mnemonic");
  CMainDlg dlg;
  CallAfter([&] {
    PumpUntil([] { return wxWindow::FindFocus() != nullptr; }, 10s);
    EXPECT_EQ(PressAlt(&dlg, 'o', IDC_START), IDC_OUTPUT);  // "&Output:"
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(dlg.FindWindow(IDC_SHOW_ADVANCED))->GetValue());
    SendKey(&dlg, WXK_ESCAPE);
  });
  dlg.DoModal();
}

}  // namespace
