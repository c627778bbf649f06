// The texts that state the version outside the code (the About box's
// template, the help page about it) say what the build's version says.
#include "settings/version.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "testing/temp_dir.h"

namespace {

// `text` with every run of white space made one space.
std::string OneLine(const std::string& text) {
  std::istringstream words(text);
  std::string word, joined;
  while (words >> word) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

TEST(VersionTest, TheAboutBoxAndItsHelpPageShowTheBuildsVersion) {
  const std::string res = std::string(SCRIVLET_SOURCE_DIR) + "/res/";
  const std::string about = ReadWholeFile(res + "about_dlg.xrc");
  ASSERT_FALSE(about.empty());
  EXPECT_NE(about.find("<label>" + std::string(kVersionText) + "</label>"), std::string::npos)
      << "res/about_dlg.xrc shows another version than " << kVersionText;
  const std::string help = OneLine(ReadWholeFile(res + "help/about.html"));
  ASSERT_FALSE(help.empty());
  EXPECT_NE(help.find("<b>" + std::string(kVersionText) + "</b>"), std::string::npos)
      << "res/help/about.html states another version than " << kVersionText;
}

}  // namespace
