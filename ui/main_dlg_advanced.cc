// The Advanced button's handler: Advanced Options on a copy of the settings.
#include "res/resource.h"
#include "settings/app_access.h"
#include "ui/advanced_dlg.h"
#include "ui/main_dlg.h"

void CMainDlg::OnAdvanced() {
  CAdvancedDlg dlg(nullptr);
  RecoverySettings* pApp = AfxGetApp();
  if (pApp == nullptr) return;

  dlg.m_bAlphabetical = pApp->Alphabet;
  dlg.m_bNumeric = pApp->Numeric;
  dlg.m_bPunctuation = pApp->Punctuation;
  dlg.m_strIgnore = pApp->IgnoreChars;
  dlg.m_nMaxWordLength = pApp->MaxWordSize;
  dlg.m_nMaxDirtiness = pApp->MaxDirtyness;
  dlg.m_strOtherValid = pApp->MoreValid;
  dlg.m_bLabelSectorData = pApp->WriteSec;

  // Copied back all at once, and only when confirmed with OK. The profile
  // is written when the program ends, not here.
  if (dlg.DoModal() == IDOK) {
    pApp->Alphabet = dlg.m_bAlphabetical;
    pApp->Numeric = dlg.m_bNumeric;
    pApp->Punctuation = dlg.m_bPunctuation;
    pApp->IgnoreChars = dlg.m_strIgnore;
    pApp->MaxWordSize = dlg.m_nMaxWordLength;
    pApp->MaxDirtyness = dlg.m_nMaxDirtiness;
    pApp->WriteSec = dlg.m_bLabelSectorData;
    pApp->MoreValid = dlg.m_strOtherValid;
  }
}
