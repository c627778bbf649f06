/*
 * Runs the dialog that chooses drive A:'s image, format, mapfile and scan options. OnInitDialog
 * fills the lists before the base class shows the values, DoDataExchange translates between list
 * entries and the names held in the public members, and OnOK reads the controls back and tries the
 * mapfile and the image before it ends the dialog. The lists must keep the order of ImageFormats
 * and AllTextEncodings, since just an index passes between control and member. The trial of the
 * image goes through the global drive A: configuration, which is put back before a message
 * appears.
 */
#include "ui/drive_a_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "media/ddrescue_mapfile.h"
#include "media/drive_a.h"
#include "media/image_format.h"
#include "platform/gui/ansi_text.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/file_dialog.h"
#include "platform/gui/message_box.h"
#include "platform/gui/string_table.h"
#include "recovery/text_encoding.h"
#include "res/resource.h"

namespace {

// Descriptions and patterns alternate between bars, and a double bar ends the list, as CFileDialog
// expects.
constexpr const char* kImageFilter =
    "Disk Images (*.img;*.ima;*.imd;*.td0;*.cqm;*.scp;*.hfe;*.raw)|*.img;*.ima;*.imd;*.td0;*.cqm;*.scp;*.hfe;*.raw|"
    "All Files (*.*)|*.*||";
constexpr const char* kMapfileFilter = "Mapfiles (*.map;*.log)|*.map;*.log|All Files (*.*)|*.*||";

// A few words on each encoding the engine offers, by its name.
std::string EncodingEntry(const std::string& name) {
  static const struct {
    const char* name;
    const char* about;
  } kAbout[] = {
      {"bytes", "the bytes as they are"}, {"cp437", "DOS, US"},       {"cp850", "DOS, Western Europe"},
      {"cp1252", "Windows"},              {"macroman", "Macintosh"}, {"iso8859-1", "Latin-1"},
      {"iso8859-15", "Latin-9"},          {"auto", "each stretch its own"},
  };
  // A name without an entry here is still offered, just without a description.
  for (const auto& a : kAbout) {
    if (name == a.name) return name + " (" + a.about + ")";
  }
  return name;
}

}  // namespace

CDriveADlg::CDriveADlg(wxWindow* pParent) : CDialog("IDD_DRIVE_A", IDD_DRIVE_A, pParent) {
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseSource(); }, IDC_BROWSE_SOURCE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseMapfile(); }, IDC_BROWSE_MAPFILE);
}

CDriveADlg::~CDriveADlg() = default;

void CDriveADlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SOURCE, m_editSource);
  DDX_Control(pDX, IDC_FORMAT, m_comboFormat);
  DDX_Control(pDX, IDC_MAPFILE, m_editMapfile);
  DDX_Control(pDX, IDC_KEEP_DAMAGED, m_chkKeepDamaged);
  DDX_Control(pDX, IDC_EVERY_SECTOR, m_chkEverySector);
  DDX_Control(pDX, IDC_ENCODING, m_comboEncoding);
  DDX_Control(pDX, IDC_WRITE_MAPFILE, m_chkWriteMapfile);

  const auto formats = ImageFormats();
  const std::vector<TextEncoding> encodings = AllTextEncodings();
  if (!pDX->m_bSaveAndValidate) {
    // Entry 0 means recognition by content, so formats[i] sits at entry i + 1. A name that matches
    // no format leaves 0.
    m_nFormat = 0;
    for (std::size_t i = 0; i < formats.size(); ++i) {
      if (m_strFormat == formats[i].name) m_nFormat = static_cast<int>(i + 1);
    }
    // This list has no extra entry in front, so index and entry are equal; an unknown name shows
    // the first encoding.
    m_nEncoding = 0;
    for (std::size_t i = 0; i < encodings.size(); ++i) {
      if (m_strEncoding == TextEncodingName(encodings[i])) m_nEncoding = static_cast<int>(i);
    }
  }
  DDX_FileName(pDX, IDC_SOURCE, m_strSource);
  DDX_CBIndex(pDX, IDC_FORMAT, m_nFormat);
  DDX_FileName(pDX, IDC_MAPFILE, m_strMapfile);
  DDX_Check(pDX, IDC_KEEP_DAMAGED, m_bKeepDamaged);
  DDX_Check(pDX, IDC_EVERY_SECTOR, m_bEverySector);
  DDX_CBIndex(pDX, IDC_ENCODING, m_nEncoding);
  DDX_Check(pDX, IDC_WRITE_MAPFILE, m_bWriteMapfile);
  // Names change only after a read-back without failure. Format entry 3 gives formats[2].name,
  // while 0 or an entry out of range gives the empty name. An encoding index out of range, such as
  // -1 for no selection, leaves m_strEncoding as it was.
  if (pDX->m_bSaveAndValidate && !pDX->Failed()) {
    m_strFormat = m_nFormat > 0 && static_cast<std::size_t>(m_nFormat) <= formats.size() ? formats[m_nFormat - 1].name : "";
    if (m_nEncoding >= 0 && static_cast<std::size_t>(m_nEncoding) < encodings.size()) {
      m_strEncoding = TextEncodingName(encodings[static_cast<std::size_t>(m_nEncoding)]);
    }
  }
}

BOOL CDriveADlg::OnInitDialog() {
  // The format list's count stands for both lists: once it has entries, neither is filled again,
  // which would double them.
  if (m_comboFormat != nullptr && m_comboFormat->GetEntryCount() == 0) {
    m_comboFormat->AddString(LoadResString(IDS_FORMAT_BY_CONTENT));
    for (const ImageFormat& format : ImageFormats()) {
      m_comboFormat->AddString(std::string(format.description) + " (" + format.name + ")");
    }
    for (const TextEncoding& encoding : AllTextEncodings()) {
      m_comboEncoding->AddString(EncodingEntry(TextEncodingName(encoding)));
    }
  }
  // Comes last because an entry can be selected by index only once it is in the list.
  return CDialog::OnInitDialog();
}

void CDriveADlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // Opened as a scan would open them, with the configuration put back after.
  std::string why;
  if (!m_strMapfile.empty() && !DdrescueMapfile::Load(m_strMapfile, &why)) {
    MessageBoxUnicode(this, wxString::FromUTF8(why), "Scrivlet", MB_ICONERROR);
    m_editMapfile->SetFocus();
    m_editMapfile->SelectAll();
    return;
  }
  if (!m_strSource.empty()) {
    const DriveAConfig before = DriveAConfiguration();
    // Copied from the current configuration, so that whatever the dialog does not offer stays in
    // force during the trial.
    DriveAConfig trial = before;
    trial.path = m_strSource;
    trial.format = m_strFormat;
    // The mapfile has been checked above; leaving it out makes a failure here one of the image,
    // which is the box that gets the focus.
    trial.mapfile.clear();
    trial.media.keepDamaged = m_bKeepDamaged != 0;
    ConfigureDriveA(trial);
    // OpenDriveA takes no path but works from the configuration set just before. Keeping the
    // outcome in a bool lets the old configuration return on success and failure alike.
    const bool opens = OpenDriveA(&why) != nullptr;
    ConfigureDriveA(before);
    if (!opens) {
      MessageBoxUnicode(this, wxString::FromUTF8(why), "Scrivlet", MB_ICONERROR);
      m_editSource->SetFocus();
      m_editSource->SelectAll();
      return;
    }
  }
  EndDialog(IDOK);
}

void CDriveADlg::OnBrowseSource() {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kImageFilter, this);
  // ChangeValue, unlike SetValue, sends no text event. Cancelling the chooser leaves the box as it
  // was.
  if (dlg.DoModal() == IDOK) m_editSource->ChangeValue(wxString::FromUTF8(dlg.GetPathName()));
}

void CDriveADlg::OnBrowseMapfile() {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kMapfileFilter, this);
  if (dlg.DoModal() == IDOK) m_editMapfile->ChangeValue(wxString::FromUTF8(dlg.GetPathName()));
}
