// CAboutDlg: the About box (template IDD_ABOUTBOX): the icon, the version
// text and OK. OK, Escape and the close box close it.
#pragma once

#include "platform/gui/dialog.h"

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
};
