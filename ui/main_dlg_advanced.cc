// The Advanced button's handler. Advanced Options is not built yet: the
// button does nothing until it is.
#include "ui/main_dlg.h"

void CMainDlg::OnAdvanced() {}
