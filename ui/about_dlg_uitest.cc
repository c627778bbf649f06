/*
 * Checks the About box as a real window, first its layout and then the ways to close it. The
 * layout test creates the dialog without running it and walks its three child controls. The
 * closing test runs a new dialog modally for each way and compares what DoModal returns.
 */
#include "ui/about_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/stattext.h>

#include "platform/gui/static_icon.h"
#include "res/resource.h"
#include "testing/ui_test_support.h"

namespace {

TEST(AboutDlg, TemplateShowsIconVersionAndADefaultOk) {
  CAboutDlg about;
  ASSERT_TRUE(about.Create());
  EXPECT_EQ(about.GetTitle(), "About Scrivlet");
  // Dialog units depend on the dialog's font, so the expected pixels are worked out by the dialog
  // itself.
  EXPECT_EQ(about.GetClientSize(), about.ConvertDialogToPixels(wxSize(235, 55)));
  const wxWindowList& children = about.GetChildren();
  ASSERT_EQ(children.size(), 3u);
  // The iterator moves on one control at a time, so these checks also fix the order: icon, text,
  // button.
  auto it = children.begin();
  auto* icon = dynamic_cast<CStaticIcon*>(*it++);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->HasIcon());
  EXPECT_EQ(icon->GetPosition(), about.ConvertDialogToPixels(wxPoint(11, 17)));
  EXPECT_EQ(icon->GetSize(), wxSize(32, 32));  // an icon control takes the icon's size
  auto* text = dynamic_cast<wxStaticText*>(*it++);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetLabel(), "Scrivlet Version 0.91 BETA");
  EXPECT_EQ(text->GetPosition(), about.ConvertDialogToPixels(wxPoint(40, 10)));
  EXPECT_EQ(text->GetSize(), about.ConvertDialogToPixels(wxSize(119, 8)));
  auto* ok = dynamic_cast<wxButton*>(*it++);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetId(), IDOK);
  EXPECT_EQ(ok->GetLabel(), "OK");
  EXPECT_EQ(ok->GetPosition(), about.ConvertDialogToPixels(wxPoint(178, 7)));
  EXPECT_EQ(ok->GetSize(), about.ConvertDialogToPixels(wxSize(50, 14)));
  EXPECT_EQ(about.GetDefaultItem(), ok);
}

TEST(AboutDlg, OkEscapeAndTheCloseBoxCloseIt) {
  const struct {
    const char* name;
    int result;
    std::function<void(CAboutDlg&)> act;
  } ways[] = {
      {"OK", IDOK, [](CAboutDlg& d) { EXPECT_TRUE(ClickButton(&d, IDOK)); }},
      {"Escape", IDCANCEL, [](CAboutDlg& d) { SendKey(&d, WXK_ESCAPE); }},
      {"close box", IDCANCEL, [](CAboutDlg& d) { d.Close(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    Watchdog watchdog(std::chrono::seconds(10), "closing the About box");
    CAboutDlg about;
    // DoModal does not return until the dialog ends, so the closing action has to be queued before
    // it.
    CallAfter([&] { way.act(about); });
    EXPECT_EQ(about.DoModal(), way.result);
  }
}

}  // namespace
