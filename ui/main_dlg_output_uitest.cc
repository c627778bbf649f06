// The main dialog's output file: what the file chooser offers and refuses,
// the question before a file that is not an earlier result is replaced, the
// check again at Start, and how a scan that failed, or found no drive A:,
// is told in a message box rather than as a summary of zeros.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/recovery_app.h"
#include "media/drive_a.h"
#include "media/output_conflict.h"
#include "recovery/word_filter.h"
#include "res/resource.h"
#include "testing/fake_sector_source.h"
#include "testing/stamped_image.h"
#include "testing/temp_dir.h"
#include "ui/main_dlg.h"
#include "testing/main_dlg_test_access.h"
#include "testing/ui_test_support.h"

namespace {

using namespace std::chrono_literals;
using Access = MainDlgTestAccess;

// One answer to the modal dialogs, in the order they come.
struct Answer {
  std::string choose;  // a file chooser: this path; empty: cancel it
  int button = wxID_OK;  // a message box: this button
};

// Answers the dialogs with `script` in turn (cancelling any beyond it) and
// notes what each was; the chooser's folder and name as it opened.
class Scripted {
 public:
  explicit Scripted(std::vector<Answer> script)
      : script_(std::move(script)), answers_([this](wxDialog* d) { return Next(d); }) {}
  const std::vector<ModalSeen>& Seen() const { return answers_.Seen(); }
  const std::vector<std::string>& ChooserOpenedAt() const { return openedAt_; }

 private:
  int Next(wxDialog* dialog) {
    const Answer answer = next_ < script_.size() ? script_[next_] : Answer{"", wxID_CANCEL};
    ++next_;
    if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) {
      openedAt_.push_back((chooser->GetDirectory() + "|" + chooser->GetFilename()).utf8_string());
      if (answer.choose.empty()) return wxID_CANCEL;
      chooser->SetPath(wxString::FromUTF8(answer.choose));
      return wxID_OK;
    }
    return answer.button;
  }

  std::vector<Answer> script_;
  std::size_t next_ = 0;
  std::vector<std::string> openedAt_;
  ModalAnswerer answers_;
};

class MainDlgOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWholeFile(image_, StampedImage(ByteCount(kHighDensity1440)));
    WriteWholeFile(mapfile_, "0x00000000  +\n0x00000000  0x00168000  +\n");
    ConfigureDriveA(DriveAImage(image_, mapfile_));
    GetRecoveryApp().Desktop().lastOutput.clear();
    dlg_ = std::make_unique<CMainDlg>();
    ASSERT_TRUE(dlg_->Create());
    ShowOnScreen(dlg_.get());
  }
  void TearDown() override {
    dlg_->Hide();
    dlg_.reset();
    ConfigureDriveA(DriveAConfig{});
    SetDriveASourceFactoryForTesting(nullptr);
  }
  std::string& Path() { return Access::OutputPath(*dlg_); }

  ScopedTempDir dir_;
  const std::string image_ = dir_ / "disk.img";
  const std::string mapfile_ = dir_ / "disk.map";
  std::unique_ptr<CMainDlg> dlg_;
};

TEST_F(MainDlgOutputTest, TheChooserRefusesWhatMayNotBeWrittenAndAsksBeforeReplacingADocument) {
  const std::string letter = dir_ / "letter.txt";
  const std::string earlier = dir_ / "earlier.txt";
  WriteWholeFile(letter, "Dear Anna,");
  WriteWholeFile(earlier, std::string(kBanner, kBannerLength) + "words");
  const std::string settings = dir_ / "Scrivlet.reg";
  WriteWholeFile(settings, "REGEDIT4\r\n");
  SetSavedSettingsFile(settings);  // as the program does when it starts
  const struct {
    const char* name;
    std::string chosen;
    int answer;              // to the message box that follows, if any
    const char* box;         // part of its text; null: none comes
    long icon;
    bool taken;
  } cases[] = {
      {"the disk image being read", image_, wxID_OK, "is on the disk being recovered", wxICON_ERROR, false},
      {"its mapfile", mapfile_, wxID_OK, "is the mapfile of the disk being recovered", wxICON_ERROR, false},
      {"the saved settings", settings, wxID_OK, "is where Scrivlet's settings are saved", wxICON_ERROR, false},
      {"a name too long", dir_ / std::string(300, 'x'), wxID_OK, "too long", wxICON_ERROR, false},
      {"a folder that does not exist", dir_ / "gone/out.txt", wxID_OK, "does not exist", wxICON_ERROR, false},
      {"a letter, not to be replaced", letter, wxID_NO, "'letter.txt' already exists", wxICON_EXCLAMATION, false},
      {"a letter, to be replaced", letter, wxID_YES, "'letter.txt' already exists", wxICON_EXCLAMATION, true},
      {"an earlier result", earlier, wxID_OK, nullptr, 0, true},
      {"a new file", dir_ / "new.txt", wxID_OK, nullptr, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Path().clear();
    // A refused choice opens the chooser again, which is then cancelled.
    Scripted answers({{c.chosen}, {"", c.answer}});
    ASSERT_TRUE(ClickButton(dlg_.get(), IDC_SELECT_OUTPUT));
    ASSERT_GE(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].kind, "file");
    if (c.box != nullptr) {
      ASSERT_GE(answers.Seen().size(), 2u);
      const ModalSeen& box = answers.Seen()[1];
      EXPECT_EQ(box.kind, "message");
      EXPECT_EQ(box.title, "Scrivlet");
      EXPECT_NE(box.message.find(c.box), std::string::npos) << box.message;
      EXPECT_TRUE(box.style & c.icon);
      if (c.icon == wxICON_EXCLAMATION) {
        EXPECT_TRUE(box.style & wxYES_NO);
        EXPECT_TRUE(box.style & wxNO_DEFAULT) << "replacing must not be the default";
      }
    }
    EXPECT_EQ(answers.Seen().size(), c.taken ? (c.box != nullptr ? 2u : 1u) : 3u) << "refused: chooser again";
    EXPECT_EQ(Path(), c.taken ? c.chosen : "");
  }
  EXPECT_EQ(ReadWholeFile(letter), "Dear Anna,");  // choosing touches nothing
  SetSavedSettingsFile("");
}

TEST_F(MainDlgOutputTest, TheChooserOpensWhereTheLastChoiceWasMade) {
  std::filesystem::create_directory(dir_ / "texts");
  const std::string first = dir_ / "texts/disk1.txt";
  {
    Scripted answers({{first}});
    ASSERT_TRUE(ClickButton(dlg_.get(), IDC_SELECT_OUTPUT));
    ASSERT_EQ(answers.ChooserOpenedAt().size(), 1u);
    // The first time: a name of its own, in the working folder.
    EXPECT_EQ(answers.ChooserOpenedAt()[0], "|recovered.txt");
  }
  EXPECT_EQ(GetRecoveryApp().Desktop().lastOutput, first);  // kept for the next run
  Scripted answers({{""}});
  ASSERT_TRUE(ClickButton(dlg_.get(), IDC_SELECT_OUTPUT));
  ASSERT_EQ(answers.ChooserOpenedAt().size(), 1u);
  EXPECT_EQ(answers.ChooserOpenedAt()[0], dir_ / "texts|disk1.txt");
}

TEST_F(MainDlgOutputTest, StartAsksAgainWhenTheFileBecameADocumentSinceItWasChosen) {
  const std::string out = dir_ / "out.txt";
  Path() = out;
  WriteWholeFile(out, "a thesis saved there meanwhile");
  {
    Scripted answers({{"", wxID_NO}});
    ASSERT_TRUE(ClickButton(dlg_.get(), IDC_START));
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_NE(answers.Seen()[0].message.find("'out.txt' already exists"), std::string::npos);
  }
  EXPECT_EQ(Access::Worker(*dlg_), nullptr) << "no scan without the user's yes";
  EXPECT_EQ(ReadWholeFile(out), "a thesis saved there meanwhile");
  {
    Scripted answers({{"", wxID_YES}});
    ASSERT_TRUE(ClickButton(dlg_.get(), IDC_START));
    EXPECT_EQ(answers.Seen().size(), 1u);
  }
  ASSERT_TRUE(PumpUntil([&] { return Access::Worker(*dlg_) == nullptr; }));
  EXPECT_EQ(ReadWholeFile(out).rfind(std::string(kBanner, kBannerLength), 0), 0u);
}

// A failed scan, run in the dialog's own modal loop as in the program.
TEST_F(MainDlgOutputTest, AFailedScanIsToldInAMessageBoxNotAsASummaryOfZeros) {
  const struct {
    const char* name;
    bool noDisk;           // drive A: will not open
    std::string output;
    const char* says;      // part of the box's text and the panel's
    bool summaryKept;      // the disk was read: the panel keeps its summary
  } cases[] = {
      {"the disk cannot be read", true, dir_ / "out.txt", "Drive A: could not be read", false},
      {"the output fills the disk", false, "/dev/full", "could not be written", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Watchdog watchdog(30s, c.name);
    CMainDlg dlg;
    std::shared_ptr<FakeSectorSource> disk;
    if (c.noDisk) {
      SetDriveASourceFactoryForTesting([] { return std::unique_ptr<SectorSource>(); });
    } else {
      disk = std::make_shared<FakeSectorSource>();
      disk->InstallAsDriveA();
    }
    std::vector<ModalSeen> seen;
    std::string panel;
    CallAfter([&] {
      Access::OutputPath(dlg) = c.output;
      ModalAnswerer answers([](wxDialog*) { return static_cast<int>(wxID_OK); });
      ASSERT_TRUE(ClickButton(&dlg, IDC_START));
      PumpUntil([&] { return Access::Worker(dlg) == nullptr && !answers.Seen().empty(); }, 10s);
      seen = answers.Seen();
      panel = Access::Panel(dlg)->GetValue().utf8_string();
      SendKey(&dlg, WXK_ESCAPE);
    });
    dlg.DoModal();
    SetDriveASourceFactoryForTesting(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, "message");
    EXPECT_TRUE(seen[0].style & wxICON_ERROR);
    EXPECT_NE(seen[0].message.find(c.says), std::string::npos) << seen[0].message;
    EXPECT_NE(panel.find(c.says), std::string::npos) << panel;
    EXPECT_EQ(panel.find("bytes recovered") != std::string::npos, c.summaryKept) << panel;
  }
}

TEST_F(MainDlgOutputTest, WithNoDriveAStartSaysSoAndReadsNothing) {
  ConfigureDriveA(DriveAConfig{});
  if (!ResolveDriveAPath().empty()) GTEST_SKIP() << "this machine has a floppy drive";
  CMainDlg dlg;
  ASSERT_TRUE(dlg.Create());
  ShowOnScreen(&dlg);
  EXPECT_EQ(dlg.FindWindow(IDC_DRIVE_A_TEXT)->GetLabel().utf8_string(),
            "Drive A: no floppy drive found, and no disk image given.");
  Access::OutputPath(dlg) = dir_ / "out.txt";
  Scripted answers({{"", wxID_OK}});
  ASSERT_TRUE(ClickButton(&dlg, IDC_START));
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].message.rfind("There is no disk to read", 0), 0u) << answers.Seen()[0].message;
  EXPECT_EQ(Access::Worker(dlg), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
}

}  // namespace
