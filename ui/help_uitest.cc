// Help: the Help button shows the book's contents, F1 the page of the window
// it is pressed in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/gui/dialog.h"
#include "platform/gui/dialog_template.h"
#include "res/resource.h"
#include "testing/ui_test_support.h"
#include "ui/about_dlg.h"
#include "ui/main_dlg.h"
#include "ui/recovery_app.h"

namespace {

// Drives the help window through the real dialogs and through WinHelp, then compares the page it
// reports as current with the page expected. Events are pumped after each request and before the
// page is read, so that queued work has run. The last test opens no window: it collects the pages
// named in the project file, then checks the folder's pages and their links against that set.
class HelpTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Help belongs to the application and not to a dialog, so it is ended here to keep one test's
    // page out of the next.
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
      {IDD_DRIVE_A, "drive_a.html"},
      {IDD_SECTOR_MAP, "sector_map.html"},
      {999, "index.html"},  // no page of its own: the contents
  };
  // Neighbouring rows expect different pages, so a request that left the previous page showing
  // would fail.
  for (const auto& c : contexts) {
    GetRecoveryApp().WinHelp(HID_BASE_RESOURCE + c.dialog, HELP_CONTEXT);
    PumpEvents();
    EXPECT_EQ(Page(), c.page) << c.dialog;
  }
}

// A file that cannot be opened gives an empty string and no error, so a search for an anchor in it
// fails.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every page the book lists, links to or indexes exists, with the anchor
// named; every page in the folder is in the book.
TEST(HelpBook, EveryLinkLeadsToAPageAndAnchorThatExist) {
  const std::filesystem::path folder = std::filesystem::path(ResourcePath("help/scrivlet.hhp")).parent_path();
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;

  std::set<std::string> listed;
  const std::string project = ReadWhole(folder / "scrivlet.hhp");
  // Only names that begin a line count, so a page named after an equals sign is not taken as
  // listed. Group 1 takes the line break, group 2 the name.
  const std::regex pageLine(R"((^|\n)([A-Za-z0-9_]+\.html))");
  for (std::sregex_iterator it(project.begin(), project.end(), pageLine), end; it != end; ++it) {
    listed.insert((*it)[2]);
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".html") {
      EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path().filename() << " is not in the book";
    }
  }

  // href="page.html#anchor", href="#anchor" and the tables' value="page.html".
  const std::regex link(R"re((?:href|name="Local" value)="([^"]*)")re");
  // Guards against a pattern that matches nothing, which would let the loop pass without checking
  // a link.
  std::size_t links = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".html" && ext != ".hhc" && ext != ".hhk") continue;
    const std::string text = ReadWhole(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
      const std::string target = (*it)[1];
      if (target.find(':') != std::string::npos) continue;  // outside the book
      ++links;
      const std::size_t hash = target.find('#');
      // For "#top" hash is 0 and the page is the file itself; "main.html#top" gives hash 9 and
      // "main.html"; without a '#', npos makes substr take the whole target.
      const std::string page = hash == 0 ? entry.path().filename().string() : target.substr(0, hash);
      const std::string where = entry.path().filename().string() + " -> " + target;
      ASSERT_TRUE(listed.count(page)) << where << ": no such page in the book";
      // Without this, npos + 1 would wrap to 0 and the whole target would be sought as an anchor.
      if (hash == std::string::npos) continue;
      const std::string anchor = "name=\"" + target.substr(hash + 1) + "\"";
      EXPECT_NE(ReadWhole(folder / page).find(anchor), std::string::npos) << where << ": no such anchor";
    }
  }
  EXPECT_GT(links, 0u);
}

}  // namespace
