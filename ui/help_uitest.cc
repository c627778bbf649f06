// Help: the Help button shows the book's contents, F1 the page of the window
// it is pressed in.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/dialog.h"
#include "res/resource.h"
#include "testing/ui_test_support.h"
#include "ui/about_dlg.h"
#include "ui/main_dlg.h"
#include "ui/recovery_app.h"

namespace {

class HelpTest : public ::testing::Test {
 protected:
  void TearDown() override {
    GetRecoveryApp().WinHelp(0, HELP_QUIT);
    PumpEvents();
  }
  std::string Page() { return GetRecoveryApp().Help().CurrentPage(); }
};

TEST_F(HelpTest, HelpButtonShowsTheContentsAndF1ThePageOfTheWindow) {
  CMainDlg dlg;
  ASSERT_TRUE(dlg.Create());
  ShowOnScreen(&dlg);

  ASSERT_TRUE(ClickButton(&dlg, IDC_HELP_BUTTON));
  PumpEvents();
  EXPECT_EQ(Page(), "index.html");

  SendKey(&dlg, WXK_F1);
  PumpEvents();
  EXPECT_EQ(Page(), "main.html");

  CAboutDlg about;
  ASSERT_TRUE(about.Create());
  SendKey(&about, WXK_F1);
  PumpEvents();
  EXPECT_EQ(Page(), "about.html");
  dlg.Hide();
}

TEST_F(HelpTest, EveryDialogContextHasItsPage) {
  const struct {
    UINT dialog;
    const char* page;
  } contexts[] = {
      {IDD_MAIN, "main.html"},
      {IDD_ADVANCED, "advanced.html"},
      {IDD_ABOUTBOX, "about.html"},
      {999, "index.html"},  // no page of its own: the contents
  };
  for (const auto& c : contexts) {
    GetRecoveryApp().WinHelp(HID_BASE_RESOURCE + c.dialog, HELP_CONTEXT);
    PumpEvents();
    EXPECT_EQ(Page(), c.page) << c.dialog;
  }
}

}  // namespace
