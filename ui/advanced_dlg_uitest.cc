// Advanced Options with real windows: what it shows, the presets, what OK
// takes back and refuses, the keyboard, the Advanced button's copy in and
// out, and a confirmed preset reaching the next run's scan.
#include "ui/advanced_dlg.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "media/drive_a.h"
#include "platform/cp1252.h"
#include "platform/gui/combo_box.h"
#include "platform/registry_profile.h"
#include "res/resource.h"
#include "settings/app_access.h"
#include "settings/recovery_presets.h"
#include "settings/recovery_settings.h"
#include "testing/fake_sector_source.h"
#include "testing/temp_dir.h"
#include "testing/ui_test_support.h"
#include "ui/main_dlg.h"
#include "ui/recovery_app.h"

// Readable failures for whole sets of settings.
static void PrintTo(const RecoverySettings& s, std::ostream* os) {
  auto bytes = [](const std::string& b) {
    std::string out;
    for (unsigned char c : b) {
      static const char* hex = "0123456789ABCDEF";
      out += (c >= 0x20 && c < 0x7F) ? std::string(1, static_cast<char>(c))
                                     : std::string("\\x") + hex[c >> 4] + hex[c & 15];
    }
    return out;
  };
  *os << "{Alphabet " << s.Alphabet << ", Numeric " << s.Numeric << ", Punctuation " << s.Punctuation
      << ", WriteSec " << s.WriteSec << ", IgnoreChars \"" << bytes(s.IgnoreChars) << "\", MoreValid \""
      << bytes(s.MoreValid) << "\", MaxWordSize " << s.MaxWordSize << ", MaxDirtyness " << s.MaxDirtyness << "}";
}

namespace {

const std::string kQuotesAndDashes = "\x91\x92\x93\x94\x95\x96\x97";

RecoverySettings Preset(int maxWord, int maxDirt, const std::string& moreValid) {
  RecoverySettings s;
  s.Alphabet = s.Numeric = s.Punctuation = 1;
  s.WriteSec = 0;
  s.IgnoreChars = "";
  s.MoreValid = moreValid;
  s.MaxWordSize = maxWord;
  s.MaxDirtyness = maxDirt;
  return s;
}
const RecoverySettings kText = Preset(20, 3, kQuotesAndDashes);
const RecoverySettings kCode = Preset(30, 6, "");
const RecoverySettings kAnything = Preset(50, 15, kQuotesAndDashes);

// Settings that no preset gives, each field unlike the others.
RecoverySettings Unusual() {
  RecoverySettings s;
  s.Alphabet = 0;
  s.Numeric = 1;
  s.Punctuation = 0;
  s.WriteSec = 1;
  s.IgnoreChars = "q#";
  s.MoreValid = "\xe9\x80";
  s.MaxWordSize = 42;
  s.MaxDirtyness = 7;
  return s;
}

// The dialog's members, as OnAdvanced fills them.
void Fill(CAdvancedDlg& d, const RecoverySettings& s) {
  d.m_bAlphabetical = s.Alphabet;
  d.m_bNumeric = s.Numeric;
  d.m_bPunctuation = s.Punctuation;
  d.m_strIgnore = s.IgnoreChars;
  d.m_nMaxWordLength = s.MaxWordSize;
  d.m_nMaxDirtiness = s.MaxDirtyness;
  d.m_strOtherValid = s.MoreValid;
  d.m_bLabelSectorData = s.WriteSec;
}

RecoverySettings Members(const CAdvancedDlg& d) {
  RecoverySettings s;
  s.Alphabet = d.m_bAlphabetical;
  s.Numeric = d.m_bNumeric;
  s.Punctuation = d.m_bPunctuation;
  s.WriteSec = d.m_bLabelSectorData;
  s.IgnoreChars = d.m_strIgnore;
  s.MoreValid = d.m_strOtherValid;
  s.MaxWordSize = d.m_nMaxWordLength;
  s.MaxDirtyness = d.m_nMaxDirtiness;
  return s;
}

std::string Bytes(const wxString& text) {
  std::u32string chars;
  for (wxUniChar c : text) chars.push_back(static_cast<char32_t>(c.GetValue()));
  std::string bytes;
  return UnicodeToCp1252(chars, bytes) ? bytes : "<not Windows-1252>";
}

int Number(const wxString& text) {
  long n = 0;
  return text.ToLong(&n) ? static_cast<int>(n) : -999;
}

// What the controls show, read back as settings.
RecoverySettings Shown(const CAdvancedDlg& d) {
  RecoverySettings s;
  s.Alphabet = d.m_chkAlphabetical->GetValue();
  s.Numeric = d.m_chkNumeric->GetValue();
  s.Punctuation = d.m_chkPunctuation->GetValue();
  s.WriteSec = d.m_chkLabelSectorData->GetValue();
  s.IgnoreChars = Bytes(d.m_editIgnore->GetValue());
  s.MoreValid = Bytes(d.m_editOtherValid->GetValue());
  s.MaxWordSize = Number(d.m_editMaxWordLength->GetValue());
  s.MaxDirtyness = Number(d.m_editMaxDirtiness->GetValue());
  return s;
}

// Presses button `id` of `dlg` as a click does; false when it is missing,
// disabled or hidden.
bool Press(wxWindow* dlg, int id) {
  auto* button = dynamic_cast<wxButton*>(dlg->FindWindow(id));
  if (button == nullptr || !button->IsEnabled() || !button->IsShown()) return false;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->HandleWindowEvent(click);
  return true;
}

// Picks entry `index` of the preset list as the user does.
void Choose(CAdvancedDlg& d, int index) {
  d.m_comboPreset->SetSelection(index);
  wxCommandEvent picked(wxEVT_CHOICE, IDC_PRESET);
  picked.SetEventObject(d.m_comboPreset);
  picked.SetInt(index);
  d.m_comboPreset->HandleWindowEvent(picked);
}

// The open window of class T, if any.
template <class T>
T* FindOpen() {
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* found = dynamic_cast<T*>(w); found != nullptr && found->IsShown()) return found;
  }
  return nullptr;
}

// Answers message boxes with OK and lets every other dialog run.
int AnswerMessages(wxDialog* dialog) {
  return dynamic_cast<wxMessageDialogBase*>(dialog) != nullptr ? static_cast<int>(wxID_OK) : static_cast<int>(wxID_NONE);
}

std::string Utf8(const wxString& s) { return s.utf8_string(); }

// The profile as the program sets it up.
RegistryProfile ProgramProfile() {
  RegistryProfile profile;
  profile.SetRegistryKey("Halvorn");
  profile.SetProfileName("Scrivlet");
  return profile;
}

// Makes `window` the one that gets the keyboard and puts the pointer over
// it, so that simulated keys reach it whatever the display's focus rules.
void TakeKeyboard(wxWindow* window) {
  window->Raise();
  wxUIActionSimulator pointer;
  pointer.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(2, 2));
  PumpFor(std::chrono::milliseconds(50));
}

// The dialog shown without a modal loop: OK and Cancel hide it and leave
// their result as its return code.
class AdvancedDlgTest : public ::testing::Test {
 protected:
  void Open(const RecoverySettings& values) {
    Fill(dlg_, values);
    ASSERT_TRUE(dlg_.Create());
    dlg_.SetReturnCode(0);
    ShowOnScreen(&dlg_);
  }
  void TearDown() override {
    if (dlg_.IsShown()) dlg_.Hide();
  }
  // True when OK closed the dialog.
  bool PressOk() {
    EXPECT_TRUE(Press(&dlg_, IDOK));
    PumpEvents();
    return !dlg_.IsShown() && dlg_.GetReturnCode() == IDOK;
  }
  void ApplyPreset(int index) {
    Choose(dlg_, index);
    ASSERT_TRUE(Press(&dlg_, IDC_APPLY_PRESET));
  }

  CAdvancedDlg dlg_;
};

TEST_F(AdvancedDlgTest, TemplateGivesTitleListAndTabOrder) {
  Open(kText);
  EXPECT_EQ(Utf8(dlg_.GetTitle()), "Advanced Options");
  EXPECT_EQ(dlg_.GetClientSize(), dlg_.ConvertDialogToPixels(wxSize(205, 162)));
  EXPECT_FALSE(dlg_.HasFlag(wxRESIZE_BORDER));
  EXPECT_FALSE(dlg_.HasFlag(wxMINIMIZE_BOX));
  EXPECT_FALSE(dlg_.HasFlag(wxMAXIMIZE_BOX));

  ASSERT_EQ(dlg_.m_comboPreset->GetEntryCount(), 3);
  EXPECT_EQ(dlg_.m_comboPreset->GetLBText(0), "Text (Low Tolerance)");
  EXPECT_EQ(dlg_.m_comboPreset->GetLBText(1), "Code (Medium Tolerance)");
  EXPECT_EQ(dlg_.m_comboPreset->GetLBText(2), "Anything (High Tolerance)");

  // The controls that take the focus, in tab order, where the template puts them.
  const struct {
    int id;
    int x, y, w, h;  // dialog units; h -1: the toolkit's height
    const char* label;
  } order[] = {
      {IDOK, 148, 141, 50, 14, "OK"},
      {IDCANCEL, 92, 141, 50, 14, "Cancel"},
      {IDC_ALPHABETICAL, 13, 19, 55, 8, "Alphabetical"},
      {IDC_NUMERIC, 13, 32, 41, 8, "Numeric"},
      {IDC_PUNCTUATION, 13, 45, 52, 8, "Punctuation"},
      {IDC_IGNORE, 39, 55, 53, 12, ""},
      {IDC_MAX_WORD_LENGTH, 113, 29, 58, 12, ""},
      {IDC_MAX_DIRTINESS, 113, 57, 58, 12, ""},
      {IDC_PRESET, 13, 90, 122, -1, ""},
      {IDC_APPLY_PRESET, 142, 90, 50, 14, "&Apply Preset"},
      {IDC_OTHER_VALID, 89, 107, 103, 12, ""},
      {IDC_LABEL_SECTOR_DATA, 13, 122, 73, 8, "Label Sector Data"},
  };
  std::vector<int> tabOrder;
  for (wxWindow* child : dlg_.GetChildren()) {
    if (child->CanAcceptFocus()) tabOrder.push_back(child->GetId());
  }
  std::vector<int> expected;
  for (const auto& c : order) expected.push_back(c.id);
  EXPECT_EQ(tabOrder, expected);
  for (const auto& c : order) {
    SCOPED_TRACE(c.id);
    wxWindow* w = dlg_.FindWindow(c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetPosition(), dlg_.ConvertDialogToPixels(wxPoint(c.x, c.y)));
    const wxSize size = dlg_.ConvertDialogToPixels(wxSize(c.w, c.h < 0 ? 0 : c.h));
    EXPECT_EQ(w->GetSize().x, size.x);
    // A check box may grow downwards to the least height GTK draws it at.
    if (c.h >= 0 && dynamic_cast<wxCheckBox*>(w) != nullptr) {
      EXPECT_GE(w->GetSize().y, size.y);
      EXPECT_LE(w->GetSize().y, size.y + 4);
    } else if (c.h >= 0) {
      EXPECT_EQ(w->GetSize().y, size.y);
    }
    if (c.label[0] != '\0') { EXPECT_EQ(Utf8(w->GetLabel()), c.label); }
  }
  EXPECT_EQ(dlg_.m_comboPreset->DroppedHeight(), dlg_.ConvertDialogToPixels(wxSize(0, 55)).y);
  EXPECT_EQ(dynamic_cast<wxButton*>(dlg_.FindWindow(IDOK)), dlg_.GetDefaultItem());

  // The labels, with the quotation marks that belong to the text.
  std::vector<std::string> labels;
  for (wxWindow* child : dlg_.GetChildren()) {
    if (!child->CanAcceptFocus() && !child->GetLabel().empty()) labels.push_back(Utf8(child->GetLabel()));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"A&cceptable Characters", "Ignore:", "&Word Properties",
                                              "Max Word Length:", "Max \"dirtiness\":", "&Other",
                                              "Other Valid Characters:"}));
}

TEST_F(AdvancedDlgTest, OpensShowingTheCopiedValuesWithTheirPresetSelected) {
  RecoverySettings oddFlags = Unusual();
  oddFlags.Alphabet = 7;  // only a changed profile holds such a value: shown checked
  RecoverySettings almostCode = PresetSettings(1);
  almostCode.MaxWordSize = 31;
  const struct {
    RecoverySettings values;
    int preset;  // selected in the list; CB_ERR: none
  } cases[] = {
      {kText, 0}, {PresetSettings(1), 1}, {PresetSettings(2), 2}, {almostCode, CB_ERR}, {Unusual(), CB_ERR},
      {oddFlags, CB_ERR},
  };
  for (const auto& c : cases) {
    CAdvancedDlg dlg;
    Fill(dlg, c.values);
    ASSERT_TRUE(dlg.Create());
    ShowOnScreen(&dlg);
    RecoverySettings expected = c.values;
    expected.Alphabet = c.values.Alphabet != 0;
    EXPECT_EQ(Shown(dlg), expected);
    EXPECT_EQ(dlg.m_comboPreset->GetCurSel(), c.preset);
    dlg.Hide();
  }
  // The seven default bytes show as the characters they are.
  Open(kText);
  EXPECT_EQ(Utf8(dlg_.m_editOtherValid->GetValue()), "\u2018\u2019\u201C\u201D\u2022\u2013\u2014");
  // With the defaults, applying the selected first preset changes nothing.
  ASSERT_TRUE(Press(&dlg_, IDC_APPLY_PRESET));
  EXPECT_EQ(Shown(dlg_), kText);
  EXPECT_EQ(Members(dlg_), kText);
}

TEST_F(AdvancedDlgTest, ChoosingAPresetChangesNothingUntilItIsApplied) {
  Open(Unusual());
  Choose(dlg_, 1);
  PumpEvents();
  EXPECT_EQ(Shown(dlg_), Unusual());
  EXPECT_EQ(Members(dlg_), Unusual());
  ASSERT_TRUE(Press(&dlg_, IDC_APPLY_PRESET));
  EXPECT_EQ(Shown(dlg_), kCode);
  EXPECT_EQ(dlg_.m_comboPreset->GetCurSel(), 1) << "applying keeps the selection";
}

TEST_F(AdvancedDlgTest, EachPresetSetsAllEightValuesInMembersAndControls) {
  const RecoverySettings* presets[] = {&kText, &kCode, &kAnything};
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    CAdvancedDlg dlg;
    Fill(dlg, Unusual());  // Label Sector Data checked, everything else unlike any preset
    ASSERT_TRUE(dlg.Create());
    ShowOnScreen(&dlg);
    Choose(dlg, index);
    ASSERT_TRUE(Press(&dlg, IDC_APPLY_PRESET));
    EXPECT_EQ(Members(dlg), *presets[index]);
    EXPECT_EQ(Shown(dlg), *presets[index]);
    EXPECT_EQ(Utf8(dlg.m_editMaxWordLength->GetValue()), std::to_string(presets[index]->MaxWordSize));
    ASSERT_TRUE(Press(&dlg, IDOK));
    EXPECT_EQ(dlg.GetReturnCode(), IDOK);
    EXPECT_EQ(Members(dlg), *presets[index]);  // exactly these bytes after the round trip
    dlg.Hide();
  }
}

TEST_F(AdvancedDlgTest, ApplyWithNoEntrySelectedChangesNothing) {
  Open(Unusual());
  dlg_.m_comboPreset->SetCurSel(CB_ERR);
  ASSERT_TRUE(Press(&dlg_, IDC_APPLY_PRESET));
  EXPECT_EQ(Shown(dlg_), Unusual());
  EXPECT_EQ(Members(dlg_), Unusual());
}

TEST_F(AdvancedDlgTest, WhatTheControlsHoldAtOkIsWhatIsStored) {
  Open(kText);
  ApplyPreset(1);
  dlg_.m_editMaxWordLength->ChangeValue("25");
  dlg_.m_chkLabelSectorData->SetValue(true);
  dlg_.m_editIgnore->ChangeValue(wxString::FromUTF8("\u20ac\u00e4\t"));
  ModalAnswerer answers(AnswerMessages);
  ASSERT_TRUE(PressOk());
  EXPECT_TRUE(answers.Seen().empty());
  RecoverySettings expected = kCode;
  expected.MaxWordSize = 25;
  expected.WriteSec = 1;
  expected.IgnoreChars = "\x80\xe4\t";
  EXPECT_EQ(Members(dlg_), expected);
}

TEST_F(AdvancedDlgTest, OkRefusesTheFirstBadValueAndStaysOpen) {
  const std::string wholeNumber = "Please enter a whole number.";
  const std::string wordRange = "Please enter a whole number from 1 to 100.";
  const std::string notWindows1252 = " cannot be used here: only characters of the Windows-1252 code page can.";
  const struct {
    const char* ignore;  // UTF-8
    const char* wordLength;
    const char* dirtiness;
    const char* otherValid;  // UTF-8
    int failed;              // 0: accepted
    std::string message;
  } cases[] = {
      {"", "1", "3", "", 0, ""},
      {"", "100", "3", "", 0, ""},
      {"", " 25 ", "0", "", 0, ""},  // blanks around the digits; no word needs be dirty
      {"", "20", "2147483647", "", 0, ""},
      {"", "0", "3", "", IDC_MAX_WORD_LENGTH, wordRange},
      {"", "101", "3", "", IDC_MAX_WORD_LENGTH, wordRange},
      {"", "-5", "3", "", IDC_MAX_WORD_LENGTH, wordRange},
      {"", "", "3", "", IDC_MAX_WORD_LENGTH, wholeNumber},
      {"", "2x", "3", "", IDC_MAX_WORD_LENGTH, wholeNumber},
      // Numbers beyond int get the range allowed, not a request for a number.
      {"", "99999999999999999999", "3", "", IDC_MAX_WORD_LENGTH, wordRange},
      {"", "-99999999999", "3", "", IDC_MAX_WORD_LENGTH, wordRange},
      {"", "20", "99999999999999999999", "", IDC_MAX_DIRTINESS, "Please enter a whole number from 0 to 2147483647."},
      {"", "20", "", "", IDC_MAX_DIRTINESS, wholeNumber},
      {"", "20", "three", "", IDC_MAX_DIRTINESS, wholeNumber},
      {"", "20", "-1", "", IDC_MAX_DIRTINESS, "Please enter a whole number from 0 to 2147483647."},
      // Both numbers wrong: only the word length, which comes first, is reported.
      {"", "101", "x", "", IDC_MAX_WORD_LENGTH, wordRange},
      {"", "x", "x", "", IDC_MAX_WORD_LENGTH, wholeNumber},
      // Characters with no Windows-1252 byte, named by themselves and their code.
      {"ab\u2603", "20", "3", "", IDC_IGNORE, "The character \u201C\u2603\u201D (U+2603)" + notWindows1252},
      {"", "20", "3", "\u2018\U0001F600", IDC_OTHER_VALID, "The character \u201C\U0001F600\u201D (U+1F600)" + notWindows1252},
      {"", "20", "3", "\u0080", IDC_OTHER_VALID, "The character U+0080" + notWindows1252},  // a control, shown by code only
      // Ignore comes before the numbers, Other Valid Characters after them.
      {"\u4e2d", "0", "3", "", IDC_IGNORE, "The character \u201C\u4e2d\u201D (U+4E2D)" + notWindows1252},
      {"", "20", "x", "\u4e2d", IDC_MAX_DIRTINESS, wholeNumber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ignore) + " | " + c.wordLength + " | " + c.dirtiness + " | " + c.otherValid);
    CAdvancedDlg dlg;
    Fill(dlg, Unusual());
    ASSERT_TRUE(dlg.Create());
    dlg.SetReturnCode(0);
    ShowOnScreen(&dlg);
    dlg.m_editIgnore->ChangeValue(wxString::FromUTF8(c.ignore));
    dlg.m_editMaxWordLength->ChangeValue(c.wordLength);
    dlg.m_editMaxDirtiness->ChangeValue(c.dirtiness);
    dlg.m_editOtherValid->ChangeValue(wxString::FromUTF8(c.otherValid));
    ModalAnswerer answers(AnswerMessages);
    ASSERT_TRUE(Press(&dlg, IDOK));
    PumpEvents();
    if (c.failed == 0) {
      EXPECT_TRUE(answers.Seen().empty());
      EXPECT_EQ(dlg.GetReturnCode(), IDOK);
      EXPECT_FALSE(dlg.IsShown());
      continue;
    }
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].kind, "message");
    EXPECT_EQ(answers.Seen()[0].message, c.message);
    EXPECT_TRUE(dlg.IsShown());
    EXPECT_EQ(dlg.GetReturnCode(), 0);
    EXPECT_EQ(wxWindow::FindFocus(), dlg.FindWindow(c.failed));
    EXPECT_EQ(dlg.m_strOtherValid, Unusual().MoreValid) << "nothing after the failure is taken";
    dlg.Hide();
  }
}

TEST_F(AdvancedDlgTest, EveryByteSurvivesTheTextBoxesUnchanged) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  RecoverySettings values = kText;
  values.IgnoreChars = all;
  values.MoreValid = std::string(all.rbegin(), all.rend());
  Open(values);
  // Each byte shows as its Windows-1252 character; the five bytes the code
  // page leaves undefined as the control characters of the same number.
  const std::u32string chars = Cp1252ToUnicode(all);
  EXPECT_EQ(dlg_.m_editIgnore->GetValue(), wxString(std::wstring(chars.begin(), chars.end())));
  const wxString shown = dlg_.m_editIgnore->GetValue();
  for (unsigned b : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) EXPECT_EQ(shown[b - 1].GetValue(), b);
  EXPECT_EQ(shown[0x80 - 1].GetValue(), 0x20ACu);
  ModalAnswerer answers(AnswerMessages);
  ASSERT_TRUE(PressOk());
  EXPECT_TRUE(answers.Seen().empty());
  EXPECT_EQ(Members(dlg_), values);
}

TEST_F(AdvancedDlgTest, NumberBoxesTakeTypedDigitsOnly) {
  Open(kText);
  TakeKeyboard(&dlg_);
  for (wxTextCtrl* box : {dlg_.m_editMaxWordLength, dlg_.m_editMaxDirtiness}) {
    box->SetFocus();
    box->ChangeValue("");
    PumpEvents();
    wxUIActionSimulator keys;
    keys.Text("a1-2 b3");
    PumpUntil([box] { return box->GetValue() == "123"; }, std::chrono::milliseconds(10000));
    EXPECT_EQ(box->GetValue(), "123");
  }
  // Typing into the text boxes is not filtered.
  dlg_.m_editIgnore->SetFocus();
  PumpEvents();
  wxUIActionSimulator keys;
  keys.Text("a1-");
  PumpUntil([this] { return dlg_.m_editIgnore->GetValue() == "a1-"; }, std::chrono::milliseconds(10000));
  EXPECT_EQ(dlg_.m_editIgnore->GetValue(), "a1-");
}

// The dialog run modally, driven from the keyboard.
TEST(AdvancedDlgKeyboard, FocusStartsOnOkEnterConfirmsEscapeCancels) {
  const struct {
    const char* name;
    int focusBox;         // 0: leave the focus where it starts
    const char* typed;    // typed into that box first
    int key;
    int result;
    int storedWordLength;
  } cases[] = {
      {"Enter on OK", 0, "", WXK_RETURN, IDOK, 20},
      {"Escape", 0, "", WXK_ESCAPE, IDCANCEL, 20},
      {"Enter in a number box", IDC_MAX_WORD_LENGTH, "25", WXK_RETURN, IDOK, 25},
      {"Escape in a text box", IDC_OTHER_VALID, "x", WXK_ESCAPE, IDCANCEL, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAdvancedDlg dlg;
    Fill(dlg, kText);
    int startFocus = 0;
    CallAfter([&] {
      PumpUntil([] { return wxWindow::FindFocus() != nullptr; }, std::chrono::milliseconds(10000));
      startFocus = wxWindow::FindFocus() != nullptr ? wxWindow::FindFocus()->GetId() : 0;
      TakeKeyboard(&dlg);
      wxUIActionSimulator keys;
      if (c.focusBox != 0) {
        auto* box = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(c.focusBox));
        box->SetFocus();
        box->SelectAll();
        PumpEvents();
        keys.Text(c.typed);
        PumpUntil([&] { return box->GetValue() == c.typed; }, std::chrono::milliseconds(10000));
      }
      keys.Char(c.key);
      PumpUntil([&] { return !dlg.IsModal(); }, std::chrono::milliseconds(10000));
      if (dlg.IsModal()) dlg.EndModal(-99);  // the key did nothing
    });
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(startFocus, IDOK);
    if (c.result == IDOK) { EXPECT_EQ(dlg.m_nMaxWordLength, c.storedWordLength); }
  }
}

// The Advanced button of the main dialog: the settings go into the dialog
// and come back, all eight, only when it ends with OK.
TEST(AdvancedButton, CopiesTheSettingsInAndBackOnlyOnOk) {
  RecoverySettings flagsA = Unusual();  // flags 0 1 0 1
  RecoverySettings flagsB = Unusual();
  flagsB.Alphabet = 1;
  flagsB.Numeric = 0;
  flagsB.Punctuation = 0;
  flagsB.WriteSec = 1;
  RecoverySettings everyByte = kText;
  for (int b = 1; b < 256; ++b) everyByte.MoreValid.push_back(static_cast<char>(b));
  everyByte.IgnoreChars = "\x01\x7f\x81\xff";
  RecoverySettings sevens = Unusual();
  sevens.Alphabet = 7;
  RecoverySettings sevensAsOne = Unusual();
  sevensAsOne.Alphabet = 1;

  enum Action { kOkUnchanged, kCodeOk, kCodeCancel, kCodeCloseBox, kCodeEscape, kBadThenCancel };
  const struct {
    const char* name;
    RecoverySettings start;
    Action action;
    RecoverySettings end;
  } cases[] = {
      {"OK, nothing changed", flagsA, kOkUnchanged, flagsA},
      {"OK, other flags", flagsB, kOkUnchanged, flagsB},
      {"OK keeps every byte", everyByte, kOkUnchanged, everyByte},
      {"OK stores a flag of 7 as 1", sevens, kOkUnchanged, sevensAsOne},
      {"Code preset, OK", Unusual(), kCodeOk, kCode},
      {"Code preset, Cancel", Unusual(), kCodeCancel, Unusual()},
      {"Code preset, close box", Unusual(), kCodeCloseBox, Unusual()},
      {"Code preset, Escape", Unusual(), kCodeEscape, Unusual()},
      {"Word length 0 refused, then Cancel", Unusual(), kBadThenCancel, Unusual()},
  };

  CRecoveryApp& app = GetRecoveryApp();
  RecoverySettings& settings = app;
  const RecoverySettings saved = settings;
  const std::string profileFile = ProgramProfile().FilePath();
  const bool profileExisted = !profileFile.empty() && std::filesystem::exists(profileFile);
  const std::string profileBefore = profileExisted ? ReadWholeFile(profileFile) : "";

  CMainDlg main;
  ASSERT_TRUE(main.Create());
  ShowOnScreen(&main);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings = c.start;
    ModalAnswerer answers(AnswerMessages);
    RecoverySettings shownAtOpen;
    CallAfter([&] {
      CAdvancedDlg* dlg = FindOpen<CAdvancedDlg>();
      if (dlg == nullptr) return;
      shownAtOpen = Shown(*dlg);
      if (c.action != kOkUnchanged && c.action != kBadThenCancel) {
        Choose(*dlg, 1);
        Press(dlg, IDC_APPLY_PRESET);
      }
      switch (c.action) {
        case kOkUnchanged:
        case kCodeOk: Press(dlg, IDOK); break;
        case kCodeCancel: Press(dlg, IDCANCEL); break;
        case kCodeCloseBox: dlg->Close(); break;
        case kCodeEscape: {
          wxKeyEvent escape(wxEVT_CHAR_HOOK);
          escape.m_keyCode = WXK_ESCAPE;
          escape.SetEventObject(dlg);
          dlg->HandleWindowEvent(escape);
          break;
        }
        case kBadThenCancel:
          dlg->m_editMaxWordLength->ChangeValue("0");
          Press(dlg, IDOK);
          if (dlg->IsModal()) Press(dlg, IDCANCEL);
          break;
      }
      if (dlg->IsModal()) dlg->EndModal(-99);
    });
    ASSERT_TRUE(Press(&main, IDC_ADVANCED));
    RecoverySettings startShown = c.start;
    startShown.Alphabet = c.start.Alphabet != 0;
    EXPECT_EQ(shownAtOpen, startShown);
    EXPECT_EQ(settings, c.end);
    EXPECT_EQ(answers.Seen().size(), c.action == kBadThenCancel ? 2u : 1u);  // the dialog, and the refusal
  }
  main.Hide();
  // The profile is written when the program ends, not here.
  EXPECT_EQ(!profileFile.empty() && std::filesystem::exists(profileFile), profileExisted);
  if (profileExisted) { EXPECT_EQ(ReadWholeFile(profileFile), profileBefore); }
  settings = saved;
}

// A preset confirmed in Advanced Options is saved when the program ends and
// steers the scan of the next run: the recovered text is what scrivlet-cli
// writes with the same preset.
TEST(AdvancedOptionsAcrossRuns, ConfirmedPresetSteersTheNextRunsScan) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  ScopedEnv configHome("XDG_CONFIG_HOME", dir.path());
  const std::string image = std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-disk.img";
  const std::string mapfile = std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-disk.map";
  const DriveAConfig driveBefore = DriveAConfiguration();
  ConfigureDriveA(DriveAImage(image, mapfile));
  CRecoveryApp& app = GetRecoveryApp();
  RecoverySettings& settings = app;
  const RecoverySettings saved = settings;

  // First run: Advanced, "Code (Medium Tolerance)", Apply Preset, OK; Close.
  settings = RecoverySettings();
  bool advancedSeen = false;
  CallAfter([&] {
    CMainDlg* main = FindOpen<CMainDlg>();
    if (main == nullptr) return;
    CallAfter([&] {
      CAdvancedDlg* dlg = FindOpen<CAdvancedDlg>();
      if (dlg == nullptr) return;
      advancedSeen = true;
      Choose(*dlg, 1);
      Press(dlg, IDC_APPLY_PRESET);
      Press(dlg, IDOK);
    });
    Press(main, IDC_ADVANCED);
    Press(main, IDOK);
  });
  app.InitInstance();
  EXPECT_TRUE(advancedSeen);
  EXPECT_EQ(settings, kCode);
  RecoverySettings inProfile = kAnything;
  LoadRecoverySettings(ProgramProfile(), inProfile);
  EXPECT_EQ(inProfile, kCode) << "saved at exit to " << ProgramProfile().FilePath();
  EXPECT_EQ(ProgramProfile().FilePath().rfind(dir.path(), 0), 0u);

  // Second run, starting from nothing but the profile: one scan, then Close.
  settings = kAnything;
  const std::string output = dir / "recovered.txt";
  bool scanned = false;
  {
    ModalAnswerer chooser(ChooseFile(output, wxID_NONE));
    CallAfter([&] {
      CMainDlg* main = FindOpen<CMainDlg>();
      if (main == nullptr) return;
      Press(main, IDC_START);
      wxWindow* advanced = main->FindWindow(IDC_ADVANCED);
      scanned = PumpUntil([&] { return advanced->IsEnabled() && std::filesystem::exists(output); });
      Press(main, IDOK);
    });
    app.InitInstance();
  }
  ASSERT_TRUE(scanned);
  EXPECT_EQ(settings, kCode);

  auto cli = [&](const std::string& preset, const std::string& out) {
    const std::string command = std::string(SCRIVLET_CLI_PATH) + " --quiet --preset=" + preset + " --mapfile='" +
                                mapfile + "' '" + image + "' '" + out + "' >/dev/null";
    return std::system(command.c_str());
  };
  ASSERT_EQ(cli("code", dir / "cli-code.txt"), 0);
  ASSERT_EQ(cli("text", dir / "cli-text.txt"), 0);
  const std::string recovered = ReadWholeFile(output);
  EXPECT_EQ(recovered, ReadWholeFile(dir / "cli-code.txt"));
  EXPECT_NE(recovered, ReadWholeFile(dir / "cli-text.txt")) << "the sample disk tells the presets apart";

  ConfigureDriveA(driveBefore);
  settings = saved;
}

}  // namespace
