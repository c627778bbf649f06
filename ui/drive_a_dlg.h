// CDriveADlg: the modal dialog "Drive A" (template IDD_DRIVE_A), in which the
// user sets what drive A: reads and how a scan reads it: the image (empty:
// the floppy drive), the kind of image (or recognised by its content), the
// ddrescue mapfile of the image, keeping damaged sectors, reading every
// sector, the encoding, and a mapfile of each scan beside its output file.
// These are the desktop program's versions of the command line's
// --drive-a, --format, --mapfile, --damaged-sectors, --read-every-sector,
// --encoding and --write-mapfile. Whoever opens it fills the value members
// and takes them back only when DoModal returns IDOK.
//
// OK reads the values back and opens the image and the mapfile as a scan
// would: one that cannot be read is named in a message box, the focus goes
// back into its box and the dialog stays open. Cancel, Escape and the close
// box end it with IDCANCEL and read nothing back.
#pragma once

#include <string>

#include "platform/gui/dialog.h"
#include "platform/win_types.h"

class CComboBox;
class wxCheckBox;
class wxTextCtrl;

class CDriveADlg : public CDialog {
 public:
  explicit CDriveADlg(wxWindow* pParent = nullptr);
  ~CDriveADlg() override;

  wxTextCtrl* m_editSource = nullptr;
  CComboBox* m_comboFormat = nullptr;
  wxTextCtrl* m_editMapfile = nullptr;
  wxCheckBox* m_chkKeepDamaged = nullptr;
  wxCheckBox* m_chkEverySector = nullptr;
  CComboBox* m_comboEncoding = nullptr;
  wxCheckBox* m_chkWriteMapfile = nullptr;

  std::string m_strSource;   // the image or device; empty: the floppy drive
  std::string m_strFormat;   // an image format's name; empty: by its content
  std::string m_strMapfile;  // the image's ddrescue mapfile; empty: none
  BOOL m_bKeepDamaged = FALSE;
  BOOL m_bEverySector = FALSE;
  std::string m_strEncoding = "bytes";  // an encoding's name
  BOOL m_bWriteMapfile = FALSE;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // Fills the two lists, then shows the values.
  BOOL OnInitDialog() override;
  // Reads the values back and checks that the image and the mapfile can be
  // read before the dialog ends with IDOK.
  void OnOK() override;
  void OnBrowseSource();
  void OnBrowseMapfile();

 private:
  int m_nFormat = 0;    // the format list's entry: 0 by content, then ImageFormats()
  int m_nEncoding = 0;  // the encoding list's entry, in AllTextEncodings() order
};
