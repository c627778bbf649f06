#include "ui/advanced_dlg.h"

#include <climits>
#include <iterator>

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "platform/gui/ansi_text.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/number_edit.h"
#include "res/resource.h"

namespace {

// The presets, by their index in the preset list. All three also turn the
// three character classes on, empty Ignore and turn sector labels off.
struct Preset {
  int maxWordLength;
  int maxDirtiness;
  const char* otherValid;  // Windows-1252 bytes
};
constexpr Preset kPresets[] = {
    {20, 3, "\x91\x92\x93\x94\x95\x96\x97"},  // "Text (Low Tolerance)"
    {30, 6, ""},                              // "Code (Medium Tolerance)"
    {50, 15, "\x91\x92\x93\x94\x95\x96\x97"}, // "Anything (High Tolerance)"
};

}  // namespace

CAdvancedDlg::CAdvancedDlg(wxWindow* pParent) : CDialog("IDD_ADVANCED", IDD_ADVANCED, pParent) {
  RegisterComboBoxControl();
  RegisterNumberEditControl();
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
  m_comboPreset->SetCurSel(0);
  // The focus starts on the first tab stop, OK (the toolkit would rather
  // pick the first control that is not a button).
  if (wxWindow* ok = GetDlgItem(IDOK)) ok->SetFocus();
  return TRUE;
}

void CAdvancedDlg::OnApplyPreset() {
  const int index = m_comboPreset->GetCurSel();
  if (index < 0 || index >= static_cast<int>(std::size(kPresets))) return;
  const Preset& preset = kPresets[index];

  m_bAlphabetical = TRUE;
  m_chkAlphabetical->SetValue(true);
  m_bNumeric = TRUE;
  m_chkNumeric->SetValue(true);
  m_bPunctuation = TRUE;
  m_chkPunctuation->SetValue(true);
  m_strIgnore.clear();
  m_editIgnore->ChangeValue(wxString());
  m_nMaxWordLength = preset.maxWordLength;
  m_editMaxWordLength->ChangeValue(wxString::Format("%d", preset.maxWordLength));
  m_nMaxDirtiness = preset.maxDirtiness;
  m_editMaxDirtiness->ChangeValue(wxString::Format("%d", preset.maxDirtiness));
  m_bLabelSectorData = FALSE;
  m_chkLabelSectorData->SetValue(false);
  m_strOtherValid = preset.otherValid;
  m_editOtherValid->ChangeValue(AnsiToWx(m_strOtherValid));
}
