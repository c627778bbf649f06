#include "ui/sector_map_dlg.h"

#include "platform/gui/native_window.h"
#include "platform/gui/window_placement.h"
#include "res/resource.h"
#include "ui/recovery_app.h"
#include "ui/sector_map_ctrl.h"

CSectorMapDlg::CSectorMapDlg() : CDialog("IDD_SECTOR_MAP", IDD_SECTOR_MAP, nullptr) {}

CSectorMapDlg::~CSectorMapDlg() = default;

void CSectorMapDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SECTOR_MAP, m_ctrlMap);
}

bool CSectorMapDlg::ShowMap(const SectorMap& map) {
  if (!IsCreated()) {
    if (!Create()) return false;
    // Input while the main dialog runs modally, and a place of its own.
    DetachFromProgramWindows(this);
    PlaceBesideMainWindow(this);
    // A window of its own in the task bar: the program's icon, as the main
    // window's (the dialogs above that one take it from it).
    const wxIconBundle icon = GetRecoveryApp().LoadIcon(IDR_MAINFRAME);
    if (icon.IsOk() && !icon.IsEmpty()) SetIcons(icon);
  }
  m_ctrlMap->SetMap(&map);
  Show();
  Raise();
  return true;
}
