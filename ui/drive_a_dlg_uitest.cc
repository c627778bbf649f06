// Drive A: the dialog shows what it is given and refuses at OK an image or
// a mapfile that cannot be read; the main dialog's Drive A button, an image
// dropped on the window and the mapfile beside the output file change what
// the next scan reads and writes.
#include "ui/drive_a_dlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "media/drive_a.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/modal_dialogs.h"
#include "recovery/scan_options.h"
#include "res/resource.h"
#include "testing/fake_sector_source.h"
#include "testing/main_dlg_test_access.h"
#include "testing/stamped_image.h"
#include "testing/temp_dir.h"
#include "testing/ui_test_support.h"
#include "ui/main_dlg.h"
#include "ui/recovery_app.h"

namespace {

using namespace std::chrono_literals;
using Access = MainDlgTestAccess;

// Gives each test an image and a matching mapfile in a directory of its own. TearDown resets the
// drive A:, scan and desktop settings, which are global to the process and would otherwise carry
// over into the next test.
class DriveADlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWholeFile(image_, StampedImage(ByteCount(kHighDensity1440)));
    // The first line is ddrescue's current position and status, the second a single finished block
    // from 0 with length 0x00168000. That is 1474560 bytes, or 80 x 2 x 18 sectors of 512 bytes,
    // so the map covers the whole image.
    WriteWholeFile(mapfile_, "0x00000000  +\n0x00000000  0x00168000  +\n");
  }
  void TearDown() override {
    ConfigureDriveA(DriveAConfig{});
    ConfigureScan(ScanOptions{});
    SetDriveASourceFactoryForTesting(nullptr);
    GetRecoveryApp().Desktop() = DesktopSettings{};
  }

  ScopedTempDir dir_;
  // Both paths are built from dir_, which therefore has to be declared before them.
  const std::string image_ = dir_ / "disk.img";
  const std::string mapfile_ = dir_ / "disk.map";
};

TEST_F(DriveADlgTest, OkRefusesAnImageOrMapfileThatCannotBeRead) {
  WriteWholeFile(dir_ / "notes.txt", "not a mapfile");
  const struct {
    const char* name;
    std::string source, mapfile;
    int failed;         // the box that keeps the focus; 0: accepted
    const char* says;   // part of the message
  } cases[] = {
      {"an image and its mapfile", image_, mapfile_, 0, ""},
      {"the floppy drive (no image)", "", "", 0, ""},
      {"an image that is not there", dir_ / "gone.img", "", IDC_SOURCE, "gone.img"},
      {"a mapfile that is no mapfile", image_, dir_ / "notes.txt", IDC_MAPFILE, "notes.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDriveADlg dlg;
    dlg.m_strSource = c.source;
    dlg.m_strMapfile = c.mapfile;
    dlg.m_strEncoding = "cp850";
    ASSERT_TRUE(dlg.Create());
    // A code other than IDOK, so that finding IDOK later proves that OnOK ended the dialog, and
    // finding 0 that it did not.
    dlg.SetReturnCode(0);
    ShowOnScreen(&dlg);
    EXPECT_EQ(dlg.m_editSource->GetValue().utf8_string(), c.source);
    // rfind from position 0 tests for a prefix: the entry reads "cp850 (DOS, Western Europe)",
    // while the member holds just the name.
    EXPECT_EQ(dlg.m_comboEncoding->GetLBText(dlg.m_comboEncoding->GetCurSel()).rfind("cp850", 0), 0u);
    EXPECT_EQ(dlg.m_comboFormat->GetCurSel(), 0);  // recognised by its content
    // Answers a message box with OK, so that its modal loop cannot hold up the test, and records
    // it for the checks below.
    ModalAnswerer answers([](wxDialog*) { return static_cast<int>(wxID_OK); });
    ASSERT_TRUE(ClickButton(&dlg, IDOK));
    PumpEvents();
    if (c.failed == 0) {
      EXPECT_TRUE(answers.Seen().empty());
      EXPECT_EQ(dlg.GetReturnCode(), IDOK);
    } else {
      ASSERT_EQ(answers.Seen().size(), 1u);
      EXPECT_NE(answers.Seen()[0].message.find(c.says), std::string::npos) << answers.Seen()[0].message;
      EXPECT_TRUE(answers.Seen()[0].style & wxICON_ERROR);
      EXPECT_EQ(dlg.GetReturnCode(), 0) << "the dialog stays open";
      EXPECT_EQ(wxWindow::FindFocus(), dlg.FindWindow(c.failed));
    }
    dlg.Hide();
  }
  // The missing image was the last one tried, since the case after it stops at its mapfile. Had
  // OnOK not put the configuration back, the path of gone.img would show here.
  EXPECT_EQ(DriveAConfiguration().path, "") << "checking an image configures nothing";
}

TEST_F(DriveADlgTest, TheDriveAButtonChangesWhatTheNextScanReads) {
  CMainDlg main;
  ASSERT_TRUE(main.Create());
  ShowOnScreen(&main);
  // Queued before the click, because the click on Drive A returns only after the modal dialog has
  // ended. The lambda runs inside that dialog's event loop, and waits there until the dialog is on
  // screen.
  CallAfter([&] {
    CDriveADlg* dlg = nullptr;
    PumpUntil([&] {
      dlg = dynamic_cast<CDriveADlg*>(ModalDialogs::Get().Innermost());
      return dlg != nullptr && dlg->IsShown();
    }, 10s);
    ASSERT_NE(dlg, nullptr);
    dlg->m_editSource->ChangeValue(wxString::FromUTF8(image_));
    dlg->m_editMapfile->ChangeValue(wxString::FromUTF8(mapfile_));
    dlg->m_chkKeepDamaged->SetValue(true);
    dlg->m_chkEverySector->SetValue(true);
    dlg->m_chkWriteMapfile->SetValue(true);
    // The entry is searched by its prefix, since its text carries a description and its position
    // depends on the engine's list.
    for (int i = 0; i < dlg->m_comboEncoding->GetEntryCount(); ++i) {
      if (dlg->m_comboEncoding->GetLBText(i).rfind("auto", 0) == 0) dlg->m_comboEncoding->SetCurSel(i);
    }
    ClickButton(dlg, IDOK);
  });
  ASSERT_TRUE(ClickButton(&main, IDC_DRIVE_A));
  EXPECT_EQ(DriveAConfiguration().path, image_);
  EXPECT_EQ(DriveAConfiguration().mapfile, mapfile_);
  // One check box has to reach two places, the media options of drive A: and the scan options.
  EXPECT_TRUE(DriveAConfiguration().media.keepDamaged);
  EXPECT_TRUE(ScanConfiguration().keepDamaged);
  EXPECT_TRUE(ScanConfiguration().readEverySector);
  EXPECT_EQ(ScanConfiguration().encoding, TextEncoding::Auto()) << "auto, from the engine's list, is offered";
  EXPECT_TRUE(GetRecoveryApp().Desktop().writeMapfile);
  // The mapfile, the two sector choices and the encoding appear in the label because they were
  // set; the drop test below, which sets none of them, expects just the format and the geometry.
  EXPECT_EQ(main.FindWindow(IDC_DRIVE_A_TEXT)->GetLabel().utf8_string(),
            "Drive A: disk.img (raw sector image, 80/2/18, mapfile disk.map, damaged sectors kept, every sector "
            "read, auto)");

  // The next scan writes its mapfile beside its output.
  Access::OutputPath(main) = dir_ / "out.txt";
  ASSERT_TRUE(ClickButton(&main, IDC_START));
  // The scan runs in a worker, so the test pumps events until the main dialog has let go of it.
  // Only then is out.map, named after out.txt, looked for.
  ASSERT_TRUE(PumpUntil([&] { return Access::Worker(main) == nullptr; }));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out.map"));
  main.Hide();
}

TEST_F(DriveADlgTest, AnImageDroppedOnTheWindowBecomesDriveA) {
  // No file other.img is written; it is just a configured path. Starting with an image and a
  // mapfile set shows both that a failed drop keeps the old path and that a good one replaces the
  // path and clears the mapfile.
  ConfigureDriveA(DriveAImage(dir_ / "other.img", mapfile_));
  CMainDlg main;
  ASSERT_TRUE(main.Create());
  ShowOnScreen(&main);
  {
    // Lives only in this block, as the failed drop is the one expected to raise a message.
    ModalAnswerer answers([](wxDialog*) { return static_cast<int>(wxID_OK); });
    EXPECT_FALSE(main.OnDropImage(dir_ / "missing.img"));
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_NE(answers.Seen()[0].message.find("missing.img"), std::string::npos);
    EXPECT_EQ(DriveAConfiguration().path, dir_ / "other.img") << "a drop that cannot be read changes nothing";
  }
  EXPECT_TRUE(main.OnDropImage(image_));
  EXPECT_EQ(DriveAConfiguration().path, image_);
  EXPECT_EQ(DriveAConfiguration().mapfile, "") << "the mapfile belonged to the other image";
  EXPECT_EQ(main.FindWindow(IDC_DRIVE_A_TEXT)->GetLabel().utf8_string(),
            "Drive A: disk.img (raw sector image, 80/2/18)");
  main.Hide();
}

}  // namespace
