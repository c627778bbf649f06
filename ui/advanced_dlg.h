// CAdvancedDlg: the modal dialog "Advanced Options" (template IDD_ADVANCED),
// in which the user edits a copy of the eight recovery settings and can set
// all of them at once from one of three presets. Whoever opens it fills the
// value members first and takes them back only when DoModal returns IDOK.
//
// OK reads every value back from the controls, stopping at the first that
// fails: a number box that holds no whole number, a Max Word Length outside
// 1 to 100, a negative Max dirtiness, or a character with no Windows-1252
// byte in Ignore or Other Valid Characters. The failure is shown, the focus
// goes back into that box and the dialog stays open. Cancel, Escape and the
// close box end it with IDCANCEL and read nothing back.
#pragma once

#include <string>

#include "platform/gui/dialog.h"

class wxCheckBox;
class wxTextCtrl;
class CComboBox;

class CAdvancedDlg : public CDialog {
 public:
  explicit CAdvancedDlg(wxWindow* pParent = nullptr);
  ~CAdvancedDlg() override;

  // The controls, bound when the window is created.
  wxTextCtrl* m_editOtherValid = nullptr;
  wxCheckBox* m_chkLabelSectorData = nullptr;
  CComboBox* m_comboPreset = nullptr;
  wxTextCtrl* m_editMaxDirtiness = nullptr;
  wxCheckBox* m_chkPunctuation = nullptr;
  wxCheckBox* m_chkNumeric = nullptr;
  wxTextCtrl* m_editMaxWordLength = nullptr;
  wxTextCtrl* m_editIgnore = nullptr;
  wxCheckBox* m_chkAlphabetical = nullptr;

  // The dialog's copies of the settings. The two strings are Windows-1252
  // byte strings; the text boxes show each byte as its character.
  BOOL m_bAlphabetical = FALSE;      // Alphabet
  std::string m_strIgnore;           // IgnoreChars
  int m_nMaxWordLength = 0;          // MaxWordSize
  BOOL m_bNumeric = FALSE;           // Numeric
  BOOL m_bPunctuation = FALSE;       // Punctuation
  int m_nMaxDirtiness = 0;           // MaxDirtyness
  BOOL m_bLabelSectorData = FALSE;   // WriteSec
  std::string m_strOtherValid;       // MoreValid

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // Fills the preset list, shows the values, selects the preset whose
  // eight values they are (none when they are no preset's) without applying
  // it. The focus starts on OK.
  BOOL OnInitDialog() override;
  // The index of the preset equal to the eight value members; CB_ERR when
  // none is.
  int MatchingPreset() const;
  // Sets all eight members from the preset selected in the list, then shows
  // them in the controls; nothing when none is selected.
  void OnApplyPreset();
};
