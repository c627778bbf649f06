// The main dialog's drive A:: the Drive A button's handler, an image dropped
// on the window, and the mapfile written beside the output file.
#include <filesystem>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/textctrl.h>

#include "media/drive_a.h"
#include "platform/gui/message_box.h"
#include "platform/gui/modal_dialogs.h"
#include "platform/gui/progress_ctrl.h"
#include "platform/system/path.h"
#include "recovery/scan_options.h"
#include "ui/drive_a_dlg.h"
#include "ui/main_dlg.h"
#include "ui/recovery_app.h"

namespace {

// Files dropped on the window: the first becomes drive A:.
class ImageDropTarget : public wxFileDropTarget {
 public:
  explicit ImageDropTarget(CMainDlg& dlg) : dlg_(dlg) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
    return !files.empty() && dlg_.OnDropImage(files[0].utf8_string());
  }

 private:
  CMainDlg& dlg_;
};

}  // namespace

void CMainDlg::AcceptDroppedImages() {
  SetDropTarget(new ImageDropTarget(*this));
  // The panel takes drops of text of its own: it is given the same target.
  if (m_editOutput != nullptr) m_editOutput->SetDropTarget(new ImageDropTarget(*this));
}

void CMainDlg::OnDriveA() {
  CDriveADlg dlg(nullptr);
  const DriveAConfig drive = DriveAConfiguration();
  DesktopSettings& desktop = GetRecoveryApp().Desktop();
  dlg.m_strSource = drive.path;
  dlg.m_strFormat = drive.format;
  dlg.m_strMapfile = drive.mapfile;
  dlg.m_bKeepDamaged = m_scanOptions.keepDamaged;
  dlg.m_bEverySector = m_scanOptions.readEverySector;
  dlg.m_strEncoding = TextEncodingName(m_scanOptions.encoding);
  dlg.m_bWriteMapfile = desktop.writeMapfile || !m_strWriteMapfile.empty();
  if (dlg.DoModal() != IDOK) return;

  DriveAConfig changed = drive;
  changed.path = dlg.m_strSource;
  changed.format = dlg.m_strFormat;
  changed.mapfile = dlg.m_strMapfile;
  changed.media.keepDamaged = dlg.m_bKeepDamaged != 0;
  ConfigureDriveA(changed);
  m_scanOptions.keepDamaged = dlg.m_bKeepDamaged != 0;
  m_scanOptions.readEverySector = dlg.m_bEverySector != 0;
  m_scanOptions.encoding = TextEncodingByName(dlg.m_strEncoding).value_or(m_scanOptions.encoding);
  // A mapfile the command line named stays while the box stays checked.
  desktop.writeMapfile = dlg.m_bWriteMapfile != 0;
  if (!desktop.writeMapfile) m_strWriteMapfile.clear();
  ConfigureScan(m_scanOptions);
  RefreshDriveA();
}

bool CMainDlg::OnDropImage(const std::string& path) {
  // Not during a scan, nor while a dialog above this one is open.
  const wxDialog* innermost = ModalDialogs::Get().Innermost();
  if (m_pWorker != nullptr || (innermost != nullptr && innermost != this)) return false;
  DriveAConfig changed = DriveAConfiguration();
  changed.path = path;
  changed.format.clear();   // recognised by its content
  changed.mapfile.clear();  // the mapfile was the other image's
  const DriveAConfig before = DriveAConfiguration();
  ConfigureDriveA(changed);
  std::string why;
  if (OpenDriveA(&why) == nullptr) {
    ConfigureDriveA(before);
    MessageBoxUnicode(this, wxString::FromUTF8(why), "Scrivlet", MB_ICONERROR);
    return false;
  }
  RefreshDriveA();
  return true;
}

void CMainDlg::RefreshDriveA() {
  m_driveA = DescribeDriveA();
  m_geometry = m_driveA.geometry;
  m_progress->SetRange(0, static_cast<int>(TrackCount(m_geometry)));
  m_sectorMap.Reset(m_geometry);
  ShowDriveA();
}

std::string CMainDlg::MapfileToWrite(const std::string& outputPath) const {
  if (!m_strWriteMapfile.empty()) return m_strWriteMapfile;
  if (!GetRecoveryApp().Desktop().writeMapfile || outputPath.empty()) return "";
  std::filesystem::path mapfile = PathFromUtf8(outputPath);
  mapfile.replace_extension(".map");
  if (mapfile == PathFromUtf8(outputPath)) mapfile += ".map";
  return Utf8Path(mapfile);
}
