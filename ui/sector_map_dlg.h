// CSectorMapDlg: the window "Sector Map" (template IDD_SECTOR_MAP), which
// shows a SectorMap as it changes. It is not modal: it opens beside the
// main dialog and takes input while the main dialog runs; Close, Escape and
// its close box hide it until it is shown again.
#pragma once

#include "platform/gui/dialog.h"
#include "ui/sector_map.h"

class CSectorMapCtrl;

class CSectorMapDlg : public CDialog {
 public:
  CSectorMapDlg();
  ~CSectorMapDlg() override;

  // Shows `map` (which must outlive the window), creating the window the
  // first time; raises it when it is shown already. False when the window
  // cannot be created.
  bool ShowMap(const SectorMap& map);

  CSectorMapCtrl* m_ctrlMap = nullptr;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
