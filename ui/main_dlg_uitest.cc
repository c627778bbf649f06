#include "ui/main_dlg.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "platform/gui/progress_ctrl.h"
#include "res/resource.h"
#include "ui/ui_test_support.h"

TEST(MainDlgSmoke, CreatesFromTemplate) {
  CMainDlg dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.Show();
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(dlg.GetTitle(), "Scrivlet (BETA .91b)");
  dlg.Hide();
}
