/*
 * Moves the recovery settings between the dialog's value members and its controls, and compares or
 * replaces them as a set with the presets. DoDataExchange copies between members and controls,
 * MatchingPreset reads only the members, and OnApplyPreset writes them before refreshing the
 * controls. The control pointers are null until the exchange has bound them, so the preset list
 * can be used only after that.
 */
#include "ui/advanced_dlg.h"

#include <climits>

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "platform/gui/combo_box.h"
#include "res/resource.h"
#include "settings/recovery_presets.h"

CAdvancedDlg::CAdvancedDlg(wxWindow* pParent) : CDialog("IDD_ADVANCED", IDD_ADVANCED, pParent) {
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApplyPreset(); }, IDC_APPLY_PRESET);
}

CAdvancedDlg::~CAdvancedDlg() = default;

void CAdvancedDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OTHER_VALID, m_editOtherValid);
  DDX_Control(pDX, IDC_LABEL_SECTOR_DATA, m_chkLabelSectorData);
  DDX_Control(pDX, IDC_PRESET, m_comboPreset);
  DDX_Control(pDX, IDC_MAX_DIRTINESS, m_editMaxDirtiness);
  DDX_Control(pDX, IDC_PUNCTUATION, m_chkPunctuation);
  DDX_Control(pDX, IDC_NUMERIC, m_chkNumeric);
  DDX_Control(pDX, IDC_MAX_WORD_LENGTH, m_editMaxWordLength);
  DDX_Control(pDX, IDC_IGNORE, m_editIgnore);
  DDX_Control(pDX, IDC_ALPHABETICAL, m_chkAlphabetical);
  DDX_Check(pDX, IDC_ALPHABETICAL, m_bAlphabetical);
  // The order of the reads decides which failure is reported: with word length 101 and dirtiness
  // x, only the word length is.
  DDX_TextBytes(pDX, IDC_IGNORE, m_strIgnore);
  DDX_Text(pDX, IDC_MAX_WORD_LENGTH, m_nMaxWordLength);
  DDV_MinMaxInt(pDX, m_nMaxWordLength, 1, 100);
  DDX_Check(pDX, IDC_NUMERIC, m_bNumeric);
  DDX_Check(pDX, IDC_PUNCTUATION, m_bPunctuation);
  DDX_Text(pDX, IDC_MAX_DIRTINESS, m_nMaxDirtiness);
  // Any count from 0 up; a negative one (only pasting can bring a sign into
  // this digits-only box) would let no word through at all.
  DDV_MinMaxInt(pDX, m_nMaxDirtiness, 0, INT_MAX);
  DDX_Check(pDX, IDC_LABEL_SECTOR_DATA, m_bLabelSectorData);
  DDX_TextBytes(pDX, IDC_OTHER_VALID, m_strOtherValid);
}

BOOL CAdvancedDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_comboPreset->SetCurSel(MatchingPreset());
  return TRUE;
}

int CAdvancedDlg::MatchingPreset() const {
  RecoverySettings shown;
  shown.Alphabet = m_bAlphabetical;
  shown.Numeric = m_bNumeric;
  shown.Punctuation = m_bPunctuation;
  shown.WriteSec = m_bLabelSectorData;
  shown.IgnoreChars = m_strIgnore;
  shown.MoreValid = m_strOtherValid;
  shown.MaxWordSize = m_nMaxWordLength;
  shown.MaxDirtyness = m_nMaxDirtiness;
  for (int i = 0; i < kPresetCount; ++i) {
    // One differing field is enough to miss: the second preset with a word length of 31 instead of
    // 30 gives CB_ERR.
    if (PresetSettings(i) == shown) return i;
  }
  return CB_ERR;
}

void CAdvancedDlg::OnApplyPreset() {
  const int index = m_comboPreset->GetCurSel();
  // No selection gives CB_ERR, which is below 0 and must not reach PresetSettings.
  if (index < 0 || index >= kPresetCount) return;
  const RecoverySettings preset = PresetSettings(index);

  // The refresh at the end overwrites the boxes, so a member left out here would put its old value
  // over what the user typed.
  m_bAlphabetical = preset.Alphabet;
  m_bNumeric = preset.Numeric;
  m_bPunctuation = preset.Punctuation;
  m_strIgnore = preset.IgnoreChars;
  m_nMaxWordLength = preset.MaxWordSize;
  m_nMaxDirtiness = preset.MaxDirtyness;
  m_bLabelSectorData = preset.WriteSec;
  m_strOtherValid = preset.MoreValid;
  UpdateData(FALSE);  // all eight to the controls; the preset list keeps its choice
}
