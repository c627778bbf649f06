// After a scan: the hint under the summary about damaged sectors not used,
// the Sector Map window, and the window menu's items that open the result
// or its folder and copy the summary, grayed while they cannot be used.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "media/drive_a.h"
#include "platform/gui/desktop_open.h"
#include "platform/gui/system_menu.h"
#include "recovery/scan_options.h"
#include "res/resource.h"
#include "testing/fake_sector_source.h"
#include "testing/main_dlg_test_access.h"
#include "testing/temp_dir.h"
#include "testing/ui_test_support.h"
#include "ui/main_dlg.h"
#include "ui/sector_map_ctrl.h"
#include "ui/sector_map_dlg.h"

namespace {

using namespace std::chrono_literals;
using Access = MainDlgTestAccess;

// The image is read straight from the source tree, whose path is fixed when the test is built.
const std::string kDamagedText = std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-text.imd";
// Compared character for character with the end of the panel, so the count, the wording and the
// CRLF all matter.
const std::string kHint =
    "2 damaged sectors (CRC errors) were not used.\r\nKeeping them (Drive A) would recover their text.";

// The main dialog after a scan of the sample archive with two damaged
// sectors, read with or without keeping them.
class AfterScanTest : public ::testing::Test {
 protected:
  // Sets the flag in both the scan options and the drive's media settings before the dialog is
  // constructed, then presses Start and pumps events until the scan is over. It returns void
  // because gtest's ASSERT macros require that.
  void Scan(bool keepDamaged) {
    ScanOptions options;
    options.keepDamaged = keepDamaged;
    ConfigureScan(options);
    DriveAConfig drive = DriveAImage(kDamagedText);
    drive.media.keepDamaged = keepDamaged;
    ConfigureDriveA(drive);
    // On a second call the new dialog is constructed first, and only then does the assignment
    // destroy the old one.
    dlg_ = std::make_unique<CMainDlg>();
    ASSERT_TRUE(dlg_->Create());
    ShowOnScreen(dlg_.get());
    // With the path already set, Start has no need to open the file chooser, which would wait for
    // an answer.
    Access::OutputPath(*dlg_) = dir_ / "out.txt";
    ASSERT_TRUE(ClickButton(dlg_.get(), IDC_START));
    ASSERT_TRUE(PumpUntil([&] { return Access::Worker(*dlg_) == nullptr; }));
  }
  // The drive, the scan options and both handlers outlive a test, so each is put back. The
  // opener's lambda refers to locals of the test body, which are already gone by now.
  void TearDown() override {
    if (dlg_ != nullptr) dlg_->Hide();
    dlg_.reset();
    ConfigureDriveA(DriveAConfig{});
    ConfigureScan(ScanOptions{});
    CMenu::SetTrackHandlerForTesting(nullptr);
    SetDesktopOpenerForTesting(nullptr);
  }
  std::string Panel() { return Access::Panel(*dlg_)->GetValue().utf8_string(); }
  // Which window-menu items can be chosen, as the menu opens now.
  std::vector<UINT> Choosable() {
    std::vector<UINT> ids;
    CMenu::SetTrackHandlerForTesting([&](const CMenu& menu) {
      for (const CMenu::Item& item : menu.Items()) {
        // Either flag rules an item out, so the ids left are the enabled commands in menu order.
        if (!(item.flags & (MF_SEPARATOR | MF_GRAYED))) ids.push_back(item.id);
      }
      // Zero stands for a menu dismissed without a choice, so looking at the items runs none of
      // them.
      return UINT{0};
    });
    dlg_->ShowSystemMenu(wxPoint(0, 0));
    CMenu::SetTrackHandlerForTesting(nullptr);
    return ids;
  }

  ScopedTempDir dir_;
  std::unique_ptr<CMainDlg> dlg_;
};

TEST_F(AfterScanTest, TheSummarySaysWhatKeepingDamagedSectorsWouldAdd) {
  Scan(false);
  // Compares the panel's tail with the hint. The min keeps the start from wrapping below zero: a
  // panel of 10 characters gives 10 - 10 = 0 and is compared whole.
  EXPECT_EQ(Panel().substr(Panel().size() - std::min(Panel().size(), kHint.size())), kHint) << Panel();
  EXPECT_EQ(Panel().rfind("Finished scanning disk. Results:\r\n", 0), 0u);
  dlg_->Hide();
  Scan(true);
  EXPECT_EQ(Panel().find("damaged sectors"), std::string::npos) << "kept: nothing to add: " << Panel();
}

TEST_F(AfterScanTest, TheSectorMapShowsWhatBecameOfEachSector) {
  Scan(false);
  dlg_->SendSysCommand(IDM_SECTOR_MAP);
  CSectorMapDlg* map = nullptr;
  // The map is a top-level window of its own, so it is found by type among all of them.
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* d = dynamic_cast<CSectorMapDlg*>(w)) map = d;
  }
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return map->IsShownOnScreen(); }, 5s));
  EXPECT_FALSE(map->IsModal()) << "the map takes no input from the main dialog";
  EXPECT_FALSE(map->GetScreenRect().Intersects(dlg_->GetScreenRect())) << "it opens beside the main dialog";
  // What the picture is drawn from: the two damaged sectors, not used.
  ASSERT_NE(map->m_ctrlMap, nullptr);
  const SectorMap& shown = Access::Map(*dlg_);
  EXPECT_EQ(shown.Counts()[static_cast<int>(SectorState::kDamaged)], 2u);
  EXPECT_EQ(shown.Counts()[static_cast<int>(SectorState::kDamagedKept)], 0u);
  EXPECT_GT(shown.Counts()[static_cast<int>(SectorState::kGood)], 1000u);
  SendKey(map, WXK_ESCAPE);
  EXPECT_FALSE(map->IsShown());
  // Opened again, it is the same window.
  dlg_->SendSysCommand(IDM_SECTOR_MAP);
  // Reopening is checked through the pointer found earlier, which holds because Escape hid the
  // window and did not destroy it.
  EXPECT_TRUE(map->IsShown());
  map->Hide();
}

TEST_F(AfterScanTest, TheResultAndItsFolderOpenAndTheSummaryIsCopied) {
  ConfigureDriveA(DriveAImage(kDamagedText));
  dlg_ = std::make_unique<CMainDlg>();
  ASSERT_TRUE(dlg_->Create());
  ShowOnScreen(dlg_.get());
  // Before any scan: nothing to open or copy.
  EXPECT_EQ(Choosable(), (std::vector<UINT>{SC_MINIMIZE, SC_CLOSE, IDM_SECTOR_MAP, IDM_ABOUTBOX}));
  dlg_->Hide();
  Scan(false);
  EXPECT_EQ(Choosable(), (std::vector<UINT>{SC_MINIMIZE, SC_CLOSE, IDM_SECTOR_MAP, IDM_OPEN_TEXT, IDM_OPEN_FOLDER,
                                            IDM_COPY_SUMMARY, IDM_ABOUTBOX}));

  std::vector<std::string> opened;
  // Captured by reference, so clearing it later makes the same opener report failure.
  bool opens = true;
  SetDesktopOpenerForTesting([&](const std::string& path) {
    opened.push_back(path);
    return opens;
  });
  dlg_->SendSysCommand(IDM_OPEN_TEXT);
  dlg_->SendSysCommand(IDM_OPEN_FOLDER);
  EXPECT_EQ(opened, (std::vector<std::string>{dir_ / "out.txt", dir_.path()}));
  opens = false;
  {
    ModalAnswerer answers([](wxDialog*) { return static_cast<int>(wxID_OK); });
    dlg_->SendSysCommand(IDM_OPEN_TEXT);
    ASSERT_EQ(answers.Seen().size(), 1u);
    // The / binds tighter than +, so the full path is built before the quotes are joined on.
    EXPECT_EQ(answers.Seen()[0].message, "No program could be started to open '" + dir_ / "out.txt" + "'.");
  }

  dlg_->SendSysCommand(IDM_COPY_SUMMARY);
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTextDataObject copied;
  EXPECT_TRUE(wxTheClipboard->GetData(copied));
  wxTheClipboard->Close();
  std::string expected = Panel();
  // The panel separates lines with CRLF but the copied text is expected with LF: "a\r\nb" becomes
  // "a\nb". Each pass shortens the string by one character, so the loop ends.
  for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.replace(at, 2, "\n");
  EXPECT_EQ(copied.GetText().utf8_string(), expected);
}

}  // namespace
