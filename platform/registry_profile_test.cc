/*
 * Exercises the profile on real files in a temporary folder and compares values, exact bytes,
 * states and notices. The fixture aims a profile at one file there and gathers its notices; a
 * typical test writes that file by hand or through the profile, reads it back, then checks the raw
 * text and the folder's entries. Child processes cover missing permission, a crash before the
 * rename, a full disk and kills at random moments, and subclasses that override Rename step in at
 * the end of a save. A profile gives each notice once, so tests that count notices per case make a
 * new object for each.
 */
#include "platform/registry_profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "testing/reg_export.h"
#include "testing/temp_dir.h"

namespace {

// The header and blank line a new profile starts with. Expected files are built as this, a key
// line, its values and a closing blank line.
const std::string kHead = "REGEDIT4\r\n\r\n";
// Ends in "]" and CR LF, and later cases rely on it: cutting three characters leaves a broken key
// line, cutting two leaves the key without its line end.
const std::string kOptions = "[HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Options]\r\n";
const std::string kOther = "[HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Other]\r\n";

// Every byte value a string may hold, 0x01..0xFF.
std::string AllBytes() {
  // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
  // not end. NUL is left out, since a string is stored only up to its first one.
  std::string s;
  for (int b = 1; b <= 0xFF; ++b) s += static_cast<char>(b);
  return s;
}

// Splits at CR LF and drops the pair; a lone CR or LF stays inside its line. Text that does not
// end in CR LF fails the check at the end: "a\r\nb" gives one line and leaves start at 3 with a
// size of 4.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

// Gives each test its own folder, a profile aimed at a file in it that does not exist yet, and the
// list of notices. Members go in reverse order, so the folder outlives the profile that uses it.
class RegistryProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with paths built
    // on an empty folder name.
    ASSERT_FALSE(dir_.path().empty());
    Aim(profile_);
  }
  // Points `profile` at File(), its notices collected in notices_.
  void Aim(RegistryProfile& profile) {
    profile.SetRegistryKey("Halvorn");
    profile.SetProfileName("Scrivlet");
    profile.SetFilePath(File());
    // The handler holds `this`, so an aimed profile must not outlive the fixture. Several profiles
    // may be aimed at once; their notices then share one list.
    profile.SetNoticeHandler([this](const std::string& notice) { notices_.push_back(notice); });
  }
  std::string File() const { return dir_ / "Scrivlet.reg"; }

  ScopedTempDir dir_;
  RegistryProfile profile_;
  std::vector<std::string> notices_;
};

TEST_F(RegistryProfileTest, FileLiesUnderXdgConfigHomeOrHomeConfig) {
  const std::string home = dir_ / "home";
  // HOME is set for the whole test, so the expected paths do not depend on the account that runs
  // it.
  ScopedEnv homeEnv("HOME", home);
  struct Case {
    const char* what;
    // nullopt stands for an unset variable, "" for one that is set but empty. Both have to lead to
    // .config under HOME, as does the relative "cfg".
    std::optional<std::string> xdg;
    std::string file;
  };
  const Case cases[] = {
      {"absolute", dir_ / "cfg", dir_ / "cfg/Halvorn/Scrivlet.reg"},
      {"unset", std::nullopt, home + "/.config/Halvorn/Scrivlet.reg"},
      {"empty", "", home + "/.config/Halvorn/Scrivlet.reg"},
      {"relative", "cfg", home + "/.config/Halvorn/Scrivlet.reg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv xdgEnv("XDG_CONFIG_HOME", c.xdg);
    RegistryProfile profile;
    profile.SetRegistryKey("Halvorn");
    profile.SetProfileName("Scrivlet");
    EXPECT_EQ(profile.FilePath(), c.file);
    // A path set by hand wins over the names and over XDG_CONFIG_HOME, because FilePath returns it
    // before it looks at either.
    profile.SetFilePath(dir_ / "chosen.reg");
    EXPECT_EQ(profile.FilePath(), dir_ / "chosen.reg");
  }
}

TEST_F(RegistryProfileTest, SectionsAreKeysUnderTheApplicationKey) {
  EXPECT_EQ(profile_.KeyName("Options"), "HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Options");
  EXPECT_EQ(profile_.KeyName("Window"), "HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Window");
}

TEST_F(RegistryProfileTest, SavingCreatesMissingFolders) {
  // Three folders are missing here: "not", "yet" and the company's own. No file path is set, so
  // the save has to find its place through the variable and make all three.
  ScopedEnv xdg("XDG_CONFIG_HOME", dir_ / "not/yet");
  RegistryProfile profile;
  profile.SetRegistryKey("Halvorn");
  profile.SetProfileName("Scrivlet");
  ASSERT_TRUE(profile.WriteProfileInt("Options", "Alphabet", 7));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "not/yet/Halvorn/Scrivlet.reg"));
  // The default 1 differs from the saved 7, so a value that did not reach the file would show.
  EXPECT_EQ(profile.GetProfileInt("Options", "Alphabet", 1), 7);
}

// Pins the exact text of a new file. -5 is stored as 2^32 - 5, which is fffffffb; quotes and
// backslashes are escaped with a backslash; an empty name becomes @. The string with CR and LF
// cannot stand between quotes on one line, so its six bytes are written in hex with a 00 to end
// them.
TEST_F(RegistryProfileTest, WritesRegistryExportText) {
  ASSERT_TRUE(profile_.WriteProfileInt("Options", "Alphabet", 1));
  ASSERT_TRUE(profile_.WriteProfileInt("Options", "MaxDirtyness", -5));
  ASSERT_TRUE(profile_.WriteProfileString("Options", "IgnoreChars", "say \"hi\" C:\\dos"));
  ASSERT_TRUE(profile_.WriteProfileString("Options", "Empty", ""));
  ASSERT_TRUE(profile_.WriteProfileString("Options", "MoreValid", "\x91\x92\r\n~ "));
  ASSERT_TRUE(profile_.WriteProfileString("Options", "", "default"));
  ASSERT_TRUE(profile_.WriteProfileInt("Window", "Left", 0));
  ASSERT_TRUE(profile_.WriteProfileInt("Options", "Alphabet", 10));  // replaced where it stands
  // The values stand in the order they were first written. "Alphabet" was saved again last of all,
  // after the other section was there, and still comes first, now as 0000000a.
  EXPECT_EQ(ReadWholeFile(File()),
            kHead + kOptions +
                "\"Alphabet\"=dword:0000000a\r\n"
                "\"MaxDirtyness\"=dword:fffffffb\r\n"
                "\"IgnoreChars\"=\"say \\\"hi\\\" C:\\\\dos\"\r\n"
                "\"Empty\"=\"\"\r\n"
                "\"MoreValid\"=hex(1):91,92,0d,0a,7e,20,00\r\n"
                "@=\"default\"\r\n"
                "\r\n"
                "[HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Window]\r\n"
                "\"Left\"=dword:00000000\r\n"
                "\r\n");
}

// Thirty bytes and the closing 00 do not fit on one line. The start of the line, up to and
// including hex(1): and its colon, takes 19 characters, twenty bytes with their commas take 60 and
// the backslash one more, which makes exactly 80. A further byte would make 83, so the other ten
// and the 00 go on the next line.
TEST_F(RegistryProfileTest, LongHexValuesContinueOnIndentedLines) {
  std::string text;
  for (int b = 0x80; b < 0x9E; ++b) text += static_cast<char>(b);
  ASSERT_TRUE(profile_.WriteProfileString("Options", "MoreValid", text));
  EXPECT_EQ(ReadWholeFile(File()),
            kHead + kOptions +
                "\"MoreValid\"=hex(1):80,81,82,83,84,85,86,87,88,89,8a,8b,8c,8d,8e,8f,90,91,92,93,\\\r\n"
                "  94,95,96,97,98,99,9a,9b,9c,9d,00\r\n"
                "\r\n");
}

TEST_F(RegistryProfileTest, StringsSurviveSaveAndLoad) {
  // Picked to trip a writer or a parser: the characters that need escapes, line ends, blanks at
  // the edges, bytes at the borders of ASCII, and strings that look like a key line, a value line,
  // a comment or hex data. Each has to come back as plain content.
  const std::string values[] = {
      AllBytes(),
      "",
      "\"",
      "\\",
      "\\\"",
      "ends in a backslash\\",
      "\"quoted\"",
      "\r",
      "\n",
      "a\\\r\nb",
      "\t",
      "  blanks around  ",
      "\x7f",
      "\x80",
      "\xff",
      "\x91\x92\x93\x94\x95\x96\x97",
      "[HKEY_CURRENT_USER\\Software]",
      "\"Alphabet\"=dword:00000001",
      ";not a comment",
      "hex(1):00",
      std::string(1000, 'x'),
      std::string(1000, '\x01'),
  };
  // All the strings, S0 to S21, are saved before the first is read back. One that broke out of its
  // own line would so be caught through the values next to it as well.
  for (std::size_t i = 0; i < std::size(values); ++i) {
    ASSERT_TRUE(profile_.WriteProfileString("Options", "S" + std::to_string(i), values[i])) << i;
  }
  for (std::size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(profile_.GetProfileString("Options", "S" + std::to_string(i), "absent"), values[i]) << i;
  }
  // Only an over-long quoted string may make a line longer than regedit's 80.
  for (const std::string& line : Lines(ReadWholeFile(File()))) {
    // The line of a thousand x's is the one let off. The string of a thousand 0x01 bytes and the
    // one with every byte value are held to the limit too, which they can keep only by being split
    // over several lines.
    if (line.find("=\"xxxx") == std::string::npos) {
      EXPECT_LE(line.size(), 80u) << line;
    }
  }
}

TEST_F(RegistryProfileTest, IntegersSurviveSaveAndLoad) {
  // Covers both ends of the 32-bit range: INT_MIN is stored as 80000000, INT_MAX as 7fffffff and
  // -1 as ffffffff. The default 20 is not in the list, so a value that was lost cannot pass for
  // one that was read.
  for (int value : {0, 1, 7, 500, -1, -5, INT_MIN, INT_MAX}) {
    ASSERT_TRUE(profile_.WriteProfileInt("Options", "MaxWordSize", value));
    EXPECT_EQ(profile_.GetProfileInt("Options", "MaxWordSize", 20), value);
  }
}

TEST_F(RegistryProfileTest, StringIsStoredUpToItsFirstNulByte) {
  // The length 5 is given because the constructor would otherwise stop at the NUL itself, and the
  // test would pass without trying anything.
  ASSERT_TRUE(profile_.WriteProfileString("Options", "IgnoreChars", std::string("ab\0cd", 5)));
  EXPECT_EQ(profile_.GetProfileString("Options", "IgnoreChars", "absent"), "ab");
}

// A profile in each form regedit exports or an editor saves: read, and
// written back in its own form with nothing lost.
TEST_F(RegistryProfileTest, ProfileInEachExportFormIsReadAndWrittenBackInItsForm) {
  // The texts are put together once in UTF-16 and then turned into each file's encoding, so the
  // cases differ in form and not in content.
  const std::u16string key = u"[HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Options]\r\n";
  const std::u16string alphabet = u"\"Alphabet\"=dword:00000007\r\n";
  const std::u16string numeric = u"\"Numeric\"=dword:00000000\r\n";  // what the save adds
  // MoreValid holds “”é, "Theirs" (not a setting) Grüße.
  const auto version5 = [&](const std::u16string& added) {
    return u"Windows Registry Editor Version 5.00\r\n\r\n" + key + alphabet +
           u"\"MoreValid\"=\"\u201C\u201D\u00E9\"\r\n\"Theirs\"=\"Gr\u00FC\u00DFe\"\r\n" + added + u"\r\n";
  };
  // In Version 5.00 the bytes of hex(1) are UTF-16LE, two to a character: 1c,20 is U+201C, 1d,20
  // is U+201D, e9,00 is U+00E9 and 00,00 ends the string. Saving such a file writes the same
  // strings between quotes in UTF-8, so its expected text comes from version5 and not from here.
  const std::u16string version5Ascii = u"Windows Registry Editor Version 5.00\r\n\r\n" + key + alphabet +
                                       u"\"MoreValid\"=hex(1):1c,20,1d,20,e9,00,00,00\r\n"
                                       u"\"Theirs\"=hex(1):47,00,72,00,fc,00,df,00,65,00,00,00\r\n\r\n";
  // In REGEDIT4 the bytes of hex(1) are in the ANSI code page, one to a character, so the same
  // text is 93,94,e9 and a single 00. The header is a parameter because some cases vary its case
  // or put a blank line before it.
  const auto regedit4 = [&](const std::u16string& header, const std::u16string& added) {
    return header + u"\r\n\r\n" + key + alphabet +
           u"\"MoreValid\"=hex(1):93,94,e9,00\r\n\"Theirs\"=hex(1):47,72,fc,df,65,00\r\n" + added + u"\r\n";
  };
  struct Case {
    const char* what;
    std::string file;
    std::string saved;  // the file after the save
  };
  // What a save keeps is the version, the encoding and the byte-order mark. A blank line before
  // the header goes and a lower-case header comes back in capitals, so in those two cases the
  // expected text starts with plain REGEDIT4.
  const Case cases[] = {
      {"regedit's export: Version 5.00 in UTF-16LE", kUtf16LeBom + Utf16LeOf(version5(u"")),
       kUtf16LeBom + Utf16LeOf(version5(numeric))},
      {"Version 5.00 in ASCII", Utf8Of(version5Ascii), Utf8Of(version5(numeric))},
      {"Version 5.00 in UTF-8", Utf8Of(version5(u"")), Utf8Of(version5(numeric))},
      {"Version 5.00 in UTF-8 with a byte-order mark", kUtf8Bom + Utf8Of(version5(u"")),
       kUtf8Bom + Utf8Of(version5(numeric))},
      {"REGEDIT4 in ANSI", AnsiOf(regedit4(u"REGEDIT4", u"")), AnsiOf(regedit4(u"REGEDIT4", numeric))},
      {"REGEDIT4 after a UTF-8 byte-order mark", kUtf8Bom + Utf8Of(regedit4(u"REGEDIT4", u"")),
       kUtf8Bom + Utf8Of(regedit4(u"REGEDIT4", numeric))},
      {"REGEDIT4 after a blank first line", AnsiOf(regedit4(u"\r\nREGEDIT4", u"")),
       AnsiOf(regedit4(u"REGEDIT4", numeric))},
      {"regedit4 in lower case", AnsiOf(regedit4(u"regedit4", u"")), AnsiOf(regedit4(u"REGEDIT4", numeric))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same profile object serves all the cases: each call reads the file anew, so nothing of
    // the last case is left in it.
    WriteWholeFile(File(), c.file);
    EXPECT_EQ(profile_.GetProfileInt("Options", "Alphabet", 1), 7);
    EXPECT_EQ(profile_.GetProfileString("Options", "MoreValid", "dflt"), "\x93\x94\xE9");
    // The literal is split before the last letter because "e" is a hex digit and would be taken
    // into the escape \xDF.
    EXPECT_EQ(profile_.GetProfileString("Options", "Theirs", "dflt"), "Gr\xFC\xDF" "e");
    EXPECT_EQ(profile_.FileState(), ProfileFileState::kRead);
    // Saving a value that was not there yet forces the whole file to be written out again, with
    // the new value at the end of its section.
    ASSERT_TRUE(profile_.WriteProfileInt("Options", "Numeric", 0));
    EXPECT_EQ(ReadWholeFile(File()), c.saved);
    EXPECT_EQ(profile_.GetProfileInt("Options", "Alphabet", 1), 7);
    EXPECT_EQ(profile_.GetProfileString("Options", "MoreValid", "dflt"), "\x93\x94\xE9");
  }
  // One check after the loop covers all the cases: none may give a notice, move a file aside or
  // leave a temporary file.
  EXPECT_EQ(notices_, std::vector<std::string>{});
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"Scrivlet.reg"});
}

// Every byte a setting may hold survives in a Version 5.00 file, where
// strings are Unicode; a string with a character beyond Windows-1252 is
// not a setting's and reads as the default.
TEST_F(RegistryProfileTest, StringsSurviveAUnicodeProfile) {
  WriteWholeFile(File(), kUtf16LeBom + Utf16LeOf(u"Windows Registry Editor Version 5.00\r\n\r\n"
                                                 u"[HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet\\Options]\r\n"
                                                 u"\"Japan\"=\"\u65E5\u672C\"\r\n"));
  // Both characters lie outside Windows-1252, so the conversion fails and the default is returned.
  // The value itself must stay in the file, which the last check looks for after two saves.
  EXPECT_EQ(profile_.GetProfileString("Options", "Japan", "dflt"), "dflt");
  ASSERT_TRUE(profile_.WriteProfileString("Options", "IgnoreChars", AllBytes()));
  ASSERT_TRUE(profile_.WriteProfileString("Options", "MoreValid", "\x91\x92\x93\x94\x95\x96\x97"));
  // Windows-1252 assigns no character to a few byte values, 0x81 among them. They too must come
  // back from a file that holds Unicode text.
  EXPECT_EQ(profile_.GetProfileString("Options", "IgnoreChars", "dflt"), AllBytes());
  EXPECT_EQ(profile_.GetProfileString("Options", "MoreValid", "dflt"), "\x91\x92\x93\x94\x95\x96\x97");
  const std::string saved = ReadWholeFile(File());
  // The form of the file that was read is kept: a save that fell back to the form of a new file
  // would begin with REGEDIT4 and no byte-order mark.
  EXPECT_TRUE(saved.starts_with(kUtf16LeBom + Utf16LeOf(u"Windows Registry Editor Version 5.00\r\n")));
  // As regedit writes them: printable text between quotes, in UTF-16.
  EXPECT_NE(saved.find(Utf16LeOf(u"\"MoreValid\"=\"\u2018\u2019\u201C\u201D\u2022\u2013\u2014\"\r\n")),
            std::string::npos);
  EXPECT_NE(saved.find(Utf16LeOf(u"\"Japan\"=\"\u65E5\u672C\"\r\n")), std::string::npos);
}

// A file that was read but is not a profile is never overwritten: the save
// moves it aside, says so once, and writes a new profile.
TEST_F(RegistryProfileTest, FileThatCannotBeParsedIsMovedAsideNotOverwritten) {
  struct Case {
    const char* what;
    std::string contents;
  };
  // Several cases hold a well-formed Alphabet of 7 that must not be read, since the file as a
  // whole is refused. The binary case needs its length of 13 because of the NULs inside. The
  // broken UTF-16 has one odd byte at the end. In the Windows-1252 case the byte E9 before a quote
  // is not valid UTF-8. In the last case the semicolons alone make 16 MiB, so the lines before
  // them push the file over the limit.
  const Case cases[] = {
      {"not registry text", "hello\r\nworld\r\n"},
      {"no header", kOptions + "\"Alphabet\"=dword:00000007\r\n"},
      {"a comment before the header", "; mine\r\n" + kHead + kOptions + "\"Alphabet\"=dword:00000007\r\n"},
      {"binary", std::string("\x7f" "ELF\0\0\0\x01\xff\xfe\n\n\"", 13)},
      {"broken UTF-16", kUtf16LeBom + Utf16LeOf(u"REGEDIT4\r\n") + "x"},
      {"Version 5.00 in Windows-1252",
       "Windows Registry Editor Version 5.00\r\n\r\n" + kOptions + "\"IgnoreChars\"=\"caf\xE9\"\r\n"},
      {"over 16 MiB", kHead + kOptions + "\"Alphabet\"=dword:00000007\r\n" + std::string(16 << 20, ';')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty folder. An ".unreadable" file left by the case before would
    // send this one's to ".unreadable-2".
    std::filesystem::remove_all(dir_ / "unreadable");
    std::filesystem::create_directory(dir_ / "unreadable");
    const std::string file = dir_ / "unreadable/Scrivlet.reg";
    // A new object for each case: the path is the same every time, so an old one would hold back
    // the notice about where the file is kept as already given.
    RegistryProfile profile;
    Aim(profile);
    profile.SetFilePath(file);
    notices_.clear();
    WriteWholeFile(file, c.contents);

    EXPECT_EQ(profile.GetProfileInt("Options", "Alphabet", 42), 42);
    EXPECT_EQ(profile.GetProfileString("Options", "IgnoreChars", "dflt"), "dflt");
    EXPECT_EQ(profile.FileState(), ProfileFileState::kNotUnderstood);
    // Copied before the save, because a save that succeeds clears the problem and the expected
    // notice below still needs its text.
    const std::string problem = profile.FileProblem();
    EXPECT_NE(problem, "");
    ASSERT_TRUE(profile.WriteProfileInt("Options", "Alphabet", 1));
    // The second save finds the new, readable profile in place. It must move nothing aside and add
    // to what the first one wrote.
    ASSERT_TRUE(profile.WriteProfileString("Options", "IgnoreChars", "x"));
    EXPECT_EQ(profile.FileState(), ProfileFileState::kRead);

    EXPECT_EQ(ReadWholeFile(file + ".unreadable"), c.contents);
    EXPECT_EQ(ReadWholeFile(file), kHead + kOptions + "\"Alphabet\"=dword:00000001\r\n\"IgnoreChars\"=\"x\"\r\n\r\n");
    // Both gets and the first save each found the file unusable, but their notice has the same
    // words and is given once. The other notice tells where the old file went.
    ASSERT_EQ(notices_.size(), 2u);
    EXPECT_EQ(notices_[0], "cannot read the profile " + file + " (" + problem + "); defaults are used instead");
    EXPECT_EQ(notices_[1], "the profile " + file + " that could not be read is kept as " + file + ".unreadable");

    // A second such file does not take the first one's place.
    WriteWholeFile(file, "second\r\n");
    // The file is spoiled again through the same object, so this save has to move a second file
    // aside while the name it would use first is taken.
    ASSERT_TRUE(profile.WriteProfileInt("Options", "Alphabet", 1));
    EXPECT_EQ(ReadWholeFile(file + ".unreadable"), c.contents);
    EXPECT_EQ(ReadWholeFile(file + ".unreadable-2"), "second\r\n");
  }
}

// A file that cannot be read at all is left as it is: every save fails, and
// the user is told once why.
TEST_F(RegistryProfileTest, FileThatCannotBeReadIsLeftAlone) {
  // `make` puts something at the profile's path that exists but cannot be read as a file.
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  // A plain blocking open of a FIFO that has no writer would wait for one, so here a reader that
  // did not guard against it would hang the test. The link that points to itself cannot be
  // resolved, so opening it fails.
  const Case cases[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"a loop of links", [](const std::string& path) { std::filesystem::create_symlink(path, path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(File());
    c.make(File());
    // symlink_status looks at the entry itself. A call that followed links would fail on the loop
    // and could not tell whether the link is still there.
    const auto kind = std::filesystem::symlink_status(File()).type();
    RegistryProfile profile;
    Aim(profile);
    notices_.clear();
    // The second round must behave as the first and add no notice: eight calls in all, two of them
    // gets and saves mixed in each order, end in just two texts.
    for (int run = 0; run < 2; ++run) {
      EXPECT_EQ(profile.GetProfileInt("Options", "Alphabet", 42), 42);
      EXPECT_EQ(profile.FileState(), ProfileFileState::kUnreadable);
      EXPECT_FALSE(profile.WriteProfileInt("Options", "Alphabet", 7));
      EXPECT_FALSE(profile.WriteProfileString("Options", "MoreValid", "x"));
    }
    EXPECT_EQ(std::filesystem::symlink_status(File()).type(), kind);
    // Nothing else may be in the folder: no copy moved aside and no temporary file of a refused
    // save.
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"Scrivlet.reg"});
    ASSERT_EQ(notices_.size(), 2u) << ::testing::PrintToString(notices_);
    EXPECT_EQ(notices_[0], "cannot read the profile " + File() + " (" + profile.FileProblem() +
                               "); defaults are used instead");
    EXPECT_EQ(notices_[1],
              "the profile " + File() + " is left as it is: nothing is saved in a file that cannot be read");
  }
}

// Permissions stop a user but not root: the check runs as an ordinary user.
TEST_F(RegistryProfileTest, FileWithoutReadPermissionIsLeftAlone) {
  const std::string contents = kHead + kOptions + "\"Alphabet\"=dword:00000007\r\n";
  WriteWholeFile(File(), contents);
  ::chmod(File().c_str(), 0200);       // writable, not readable
  ::chmod(dir_.path().c_str(), 0777);  // so that a careless save could replace it
  // The check runs in a child because giving up root cannot be undone, and the test process needs
  // its rights again to read the file afterwards.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user id is no longer root's, setgid would be refused. Exit
    // status 2 tells a failure to change the ids from a failure of the profile, which gives 1.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
    RegistryProfile profile;
    Aim(profile);
    const bool defaults = profile.GetProfileInt("Options", "Alphabet", 42) == 42 &&
                          profile.FileState() == ProfileFileState::kUnreadable;
    const bool refused = !profile.WriteProfileInt("Options", "Alphabet", 1);
    // The child reports through its exit status, as a failed gtest check in it would not reach the
    // parent. _exit also skips the destructors, so the child does not take the fixture down.
    _exit(defaults && refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::chmod(File().c_str(), 0600);
  // Read only after the mode is put back, since a parent without root's rights could not open the
  // file either.
  EXPECT_EQ(ReadWholeFile(File()), contents);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"Scrivlet.reg"});
}

// A file with nothing in it holds nothing to lose: it counts as no file.
TEST_F(RegistryProfileTest, FileWithNothingInItIsTakenAsNoFile) {
  // `state` is what the get must find. The save that follows has to give the same file in every
  // case.
  struct Case {
    const char* what;
    std::optional<std::string> contents;  // nullopt: no file
    ProfileFileState state;
  };
  // The byte-order mark alone counts as nothing, and its form is not carried over: the new file
  // has no mark. The header alone is a profile without values, so it is read and not absent,
  // although the get returns the default for it as well.
  const Case cases[] = {
      {"no file", std::nullopt, ProfileFileState::kAbsent},
      {"empty", "", ProfileFileState::kAbsent},
      {"blank lines", "\r\n  \r\n\t\n", ProfileFileState::kAbsent},
      {"a byte-order mark alone", kUtf8Bom, ProfileFileState::kAbsent},
      {"a UTF-16 blank line", kUtf16LeBom + Utf16LeOf(u"\r\n"), ProfileFileState::kAbsent},
      {"the header alone", "REGEDIT4", ProfileFileState::kRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(File());
    if (c.contents) WriteWholeFile(File(), *c.contents);
    EXPECT_EQ(profile_.GetProfileInt("Options", "Alphabet", 42), 42);
    EXPECT_EQ(profile_.FileState(), c.state);
    ASSERT_TRUE(profile_.WriteProfileInt("Options", "Alphabet", 7));
    EXPECT_EQ(ReadWholeFile(File()), kHead + kOptions + "\"Alphabet\"=dword:00000007\r\n\r\n");
  }
  EXPECT_EQ(notices_, std::vector<std::string>{});
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"Scrivlet.reg"});
  // A missing folder is no different from a missing file.
  RegistryProfile elsewhere;
  // No company or profile name is set: a file path set by hand is enough for FilePath. The key
  // name differs without them, which does not matter where there is no file.
  elsewhere.SetFilePath(dir_ / "no/such/folder/Scrivlet.reg");
  EXPECT_EQ(elsewhere.GetProfileInt("Options", "Alphabet", 42), 42);
  EXPECT_EQ(elsewhere.FileState(), ProfileFileState::kAbsent);
}

// Reading a value that is malformed, cut short or of the wrong type gives
// its default; a save after such a read changes no other reading and writes
// a file that a second save leaves as it is.
TEST_F(RegistryProfileTest, ValuesThatCannotBeReadGiveTheirDefault) {
  // `alphabet` and `ignore` are the readings expected before and after a save. 42 and "dflt" mean
  // that the default was returned.
  struct Case {
    const char* what;
    std::string file;
    int alphabet;        // "Alphabet", default 42
    std::string ignore;  // "IgnoreChars", default "dflt"
  };
  const std::string h = kHead + kOptions;
  // A dword needs exactly eight hex digits, so seven or nine give 42; as hex(4) it needs four
  // bytes, lowest first, so 07,00,00,00 is 7. Of duplicates the last well-formed one counts:
  // "dword:zz" is passed over and 2 stands, but a last "x" is well-formed and of the wrong type,
  // so the default is returned and not 2. Two blocks of one key are read as one: Alphabet is 3
  // from the second, IgnoreChars "a" from the first.
  const Case cases[] = {
      {"string read as integer", h + "\"Alphabet\"=\"7\"\r\n", 42, "dflt"},
      {"integer read as string", h + "\"IgnoreChars\"=dword:00000001\r\n", 42, "dflt"},
      {"dword, seven digits", h + "\"Alphabet\"=dword:0000007\r\n", 42, "dflt"},
      {"dword, nine digits", h + "\"Alphabet\"=dword:000000007\r\n", 42, "dflt"},
      {"dword, not hex", h + "\"Alphabet\"=dword:0000000g\r\n", 42, "dflt"},
      {"dword, upper case", h + "\"Alphabet\"=DWORD:0000000A\r\n", 10, "dflt"},
      {"dword as four bytes", h + "\"Alphabet\"=hex(4):07,00,00,00\r\n", 7, "dflt"},
      {"dword as three bytes", h + "\"Alphabet\"=hex(4):07,00,00\r\n", 42, "dflt"},
      {"binary read as string", h + "\"IgnoreChars\"=hex:41,00\r\n", 42, "dflt"},
      {"unterminated string", h + "\"IgnoreChars\"=\"abc\r\n", 42, "dflt"},
      {"text after a string", h + "\"IgnoreChars\"=\"abc\"x\r\n", 42, "dflt"},
      {"unknown escape", h + "\"IgnoreChars\"=\"a\\qb\"\r\n", 42, "dflt"},
      {"bytes without terminator", h + "\"IgnoreChars\"=hex(1):41,42\r\n", 42, "dflt"},
      {"bytes with inner NUL", h + "\"IgnoreChars\"=hex(1):41,00,42,00\r\n", 42, "dflt"},
      {"bytes, one digit", h + "\"IgnoreChars\"=hex(1):41,4,00\r\n", 42, "dflt"},
      {"bytes, trailing comma", h + "\"IgnoreChars\"=hex(1):41,42,00,\r\n", 42, "dflt"},
      {"continued past the end", h + "\"IgnoreChars\"=hex(1):41,\\\r\n", 42, "dflt"},
      {"continued into a key", h + "\"IgnoreChars\"=hex(1):41,\\\r\n" + kOther, 42, "dflt"},
      {"continued into a value", h + "\"IgnoreChars\"=hex(1):41,\\\r\n\"Alphabet\"=dword:00000001\r\n", 1, "dflt"},
      {"continued", h + "\"IgnoreChars\"=hex(1):41,\\\r\n  42,00\r\n", 42, "AB"},
      {"stored empty", h + "\"IgnoreChars\"=\"\"\r\n", 42, ""},
      {"stored empty as bytes", h + "\"IgnoreChars\"=hex(1):00\r\n", 42, ""},
      {"removal mark", h + "\"IgnoreChars\"=-\r\n", 42, "dflt"},
      {"names in another case", h + "\"ALPHABET\"=dword:00000007\r\n", 7, "dflt"},
      {"key in another case",
       kHead + "[hkey_current_user\\software\\halvorn\\scrivlet\\OPTIONS]\r\n\"Alphabet\"=dword:00000007\r\n", 7,
       "dflt"},
      {"blanks around =", h + "\"Alphabet\" = dword:00000007\r\n", 7, "dflt"},
      {"value of another key", kHead + kOther + "\"Alphabet\"=dword:00000007\r\n", 42, "dflt"},
      {"value before any key", kHead + "\"Alphabet\"=dword:00000007\r\n" + kOptions, 42, "dflt"},
      {"broken key line", kHead + kOptions.substr(0, kOptions.size() - 3) + "\r\n\"Alphabet\"=dword:00000007\r\n",
       42, "dflt"},
      {"comment", h + ";\"Alphabet\"=dword:00000007\r\n", 42, "dflt"},
      {"duplicate: the last counts",
       h + "\"Alphabet\"=dword:00000001\r\n\"Alphabet\"=dword:00000002\r\n", 2, "dflt"},
      {"duplicate: a malformed last is skipped",
       h + "\"Alphabet\"=dword:00000002\r\n\"Alphabet\"=dword:zz\r\n", 2, "dflt"},
      {"duplicate: the last has the wrong type",
       h + "\"Alphabet\"=dword:00000002\r\n\"Alphabet\"=\"x\"\r\n", 42, "dflt"},
      {"duplicate key",
       h + "\"Alphabet\"=dword:00000001\r\n\"IgnoreChars\"=\"a\"\r\n" + kOther + kOptions +
           "\"Alphabet\"=dword:00000003\r\n",
       3, "a"},
      {"LF line ends", "REGEDIT4\n\n" + kOptions.substr(0, kOptions.size() - 2) +
                           "\n\"Alphabet\"=dword:00000007\n\"IgnoreChars\"=hex(1):41,\\\n  42,00\n",
       7, "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(File(), c.file);
    EXPECT_EQ(profile_.GetProfileInt("Options", "Alphabet", 42), c.alphabet);
    EXPECT_EQ(profile_.GetProfileString("Options", "IgnoreChars", "dflt"), c.ignore);

    // The save goes to another section. It parses the file and writes all of it again, dropping
    // malformed lines and joining what belongs together, and none of that may change what the two
    // values read as.
    ASSERT_TRUE(profile_.WriteProfileInt("Other", "Saved", 1));
    EXPECT_EQ(profile_.GetProfileInt("Options", "Alphabet", 42), c.alphabet);
    EXPECT_EQ(profile_.GetProfileString("Options", "IgnoreChars", "dflt"), c.ignore);
    const std::string saved = ReadWholeFile(File());
    // Saving the same value again must give the same bytes. If it did not, the writer would
    // produce text that its own parser takes in differently.
    ASSERT_TRUE(profile_.WriteProfileInt("Other", "Saved", 1));
    EXPECT_EQ(ReadWholeFile(File()), saved);
  }
}

// Whatever length a file is cut to, each value reads as what was saved or
// as its default, never as something else.
TEST_F(RegistryProfileTest, TruncatedFileNeverYieldsAWrongValue) {
  // Neither 12345 nor "?" is among the saved values, so a reading shows whether it came from the
  // file. The 0 and the empty string are there because a value cut short could easily be taken for
  // one of them.
  const std::pair<const char*, int> ints[] = {{"Alphabet", 10}, {"WriteSec", 0}, {"MaxDirtyness", -5}};
  const std::pair<const char*, std::string> strings[] = {
      {"IgnoreChars", "C:\\\"x\""}, {"MoreValid", AllBytes()}, {"Empty", ""}};
  for (const auto& [name, value] : ints) ASSERT_TRUE(profile_.WriteProfileInt("Options", name, value));
  for (const auto& [name, value] : strings) ASSERT_TRUE(profile_.WriteProfileString("Options", name, value));
  const std::string whole = ReadWholeFile(File());

  // Runs up to and including the full size. At length 0 there is no profile at all, and at the
  // full size each value has to be read. The loop only reads, so no cut file is moved aside.
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(length);
    WriteWholeFile(File(), whole.substr(0, length));
    for (const auto& [name, value] : ints) {
      const int read = profile_.GetProfileInt("Options", name, 12345);
      // The default is accepted for a cut file and refused for the whole one; whatever else is
      // read must be the saved value.
      if (read != 12345 || length == whole.size()) {
        EXPECT_EQ(read, value) << name;
      }
    }
    for (const auto& [name, value] : strings) {
      const std::string read = profile_.GetProfileString("Options", name, "?");
      if (read != "?" || length == whole.size()) {
        EXPECT_EQ(read, value) << name;
      }
    }
  }
}

TEST_F(RegistryProfileTest, KeysAndValuesThatAreNotOursAreKept) {
  // Holds what the profile never writes itself: another program's key, binary data, a list, a
  // removal mark, a key marked for removal and a hex string with a NUL inside. The binary data is
  // wrapped at ten bytes with four blanks before each new line, so that a change of layout shows.
  WriteWholeFile(File(),
                 "REGEDIT4\r\n"
                 "\r\n"
                 "; made by hand\r\n"
                 "[HKEY_CURRENT_USER\\Software\\Other\\App]\r\n"
                 "\"Size\"=dword:00000010\r\n"
                 "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,\\\r\n"
                 "    0a,0b,0c,0d,0e,0f,10,11,12,13,\\\r\n"
                 "    14,15,16,17,18,19,1a,1b,1c,1d\r\n"
                 "\r\n" +
                     kOptions +
                     "@=\"default value\"\r\n"
                     "\"Theirs\"=\"keep me\"\r\n"
                     "\"Alphabet\"=dword:00000000\r\n"
                     "\"List\"=hex(7):61,00,62,00,00,00\r\n"
                     "\"Gone\"=-\r\n"
                     "\"Odd\"=hex(1):41,00,42\r\n"
                     "\r\n"
                     "[-HKEY_CURRENT_USER\\Software\\Halvorn\\Old]\r\n");
  // The first save replaces a value where it stands. The second adds one, which must go to the end
  // of its own section and not to the end of the file.
  ASSERT_TRUE(profile_.WriteProfileInt("Options", "Alphabet", 1));
  ASSERT_TRUE(profile_.WriteProfileString("Options", "MoreValid", "x"));
  // The hand-made comment is gone and the binary data is wrapped anew. Its first line has 11
  // characters before the data, 22 bytes with commas in 66 and a backslash, which makes 78; one
  // more byte would make 81. The odd string stays as it was, though a get would return the default
  // for it.
  EXPECT_EQ(ReadWholeFile(File()),
            "REGEDIT4\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Other\\App]\r\n"
            "\"Size\"=dword:00000010\r\n"
            "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
            "  16,17,18,19,1a,1b,1c,1d\r\n"
            "\r\n" +
                kOptions +
                "@=\"default value\"\r\n"
                "\"Theirs\"=\"keep me\"\r\n"
                "\"Alphabet\"=dword:00000001\r\n"
                "\"List\"=hex(7):61,00,62,00,00,00\r\n"
                "\"Gone\"=-\r\n"
                "\"Odd\"=hex(1):41,00,42\r\n"
                "\"MoreValid\"=\"x\"\r\n"
                "\r\n"
                "[-HKEY_CURRENT_USER\\Software\\Halvorn\\Old]\r\n"
                "\r\n");
}

// A CR or LF in a name would split its line in the file. Write returns as soon as such a name is
// refused, before it makes folders or replaces anything, so the bytes on disk stay the same. The
// section is checked like the entry, as it is part of the key.
TEST_F(RegistryProfileTest, NamesThatCannotBeStoredAreRefused) {
  ASSERT_TRUE(profile_.WriteProfileInt("Options", "Alphabet", 7));
  const std::string before = ReadWholeFile(File());
  EXPECT_FALSE(profile_.WriteProfileInt("Opt\nions", "Alphabet", 1));
  EXPECT_FALSE(profile_.WriteProfileInt("Options", "Alpha\rbet", 1));
  EXPECT_FALSE(profile_.WriteProfileString("Options", std::string("A\0b", 3), "x"));
  EXPECT_EQ(ReadWholeFile(File()), before);
}

TEST_F(RegistryProfileTest, SaveFailsWhenTheFolderCannotBeMade) {
  // A plain file stands where the path needs a folder, so neither the profile nor its parent
  // folder can be there.
  WriteWholeFile(dir_ / "plain", "a file, not a folder");
  profile_.SetFilePath(dir_ / "plain/Halvorn/Scrivlet.reg");
  EXPECT_FALSE(profile_.WriteProfileInt("Options", "Alphabet", 7));
  EXPECT_EQ(profile_.GetProfileInt("Options", "Alphabet", 1), 1);
  // There is no profile there, and the notice says why none can be saved.
  EXPECT_EQ(profile_.FileState(), ProfileFileState::kAbsent);
  // One notice is expected from a get and a save: a missing file is no problem to tell, so only
  // the save speaks. The reason in brackets is the system's text for the error left in errno.
  EXPECT_EQ(notices_, std::vector<std::string>{"cannot save the profile " + (dir_ / "plain/Halvorn/Scrivlet.reg") +
                                               ": its folder cannot be made (Not a directory)"});
}

// Fails the last step of a save. By then the new file has been written, so the save has to clear
// it away.
class FailingRename : public RegistryProfile {
 protected:
  bool Rename(const std::string&, const std::string&) override { return false; }
};

// Ends the process at the last step. _exit runs no destructors or other cleanup, so the new file
// is left behind. Status 0 tells the parent that the rename was reached.
class CrashBeforeRename : public RegistryProfile {
 protected:
  bool Rename(const std::string&, const std::string&) override { _exit(0); }
};

TEST_F(RegistryProfileTest, FailedRenameLeavesTheOldFileAndNoTemporaryFile) {
  ASSERT_TRUE(profile_.WriteProfileInt("Options", "Alphabet", 7));
  const std::string before = ReadWholeFile(File());
  // Aimed at the same file as profile_, so the failing save works on a profile that already holds
  // a value.
  FailingRename failing;
  Aim(failing);
  EXPECT_FALSE(failing.WriteProfileInt("Options", "Alphabet", 0));
  EXPECT_EQ(ReadWholeFile(File()), before);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"Scrivlet.reg"});
}

// Counts the saves that reach their last step.
class CountingRename : public RegistryProfile {
 public:
  int renames = 0;

 protected:
  bool Rename(const std::string& from, const std::string& to) override {
    ++renames;
    // Hands on to the real rename, so the saves it counts do take effect.
    return RegistryProfile::Rename(from, to);
  }
};

TEST_F(RegistryProfileTest, SeveralValuesAreReadAndSavedInOneGo) {
  CountingRename counting;
  Aim(counting);
  // Three values of both types go out in one call. Saved one by one they would make three renames
  // and not one.
  ASSERT_TRUE(counting.WriteProfileValues(
      "Options", {{"Alphabet", -7}, {"IgnoreChars", std::string("C:\\\"x\"")}, {"MoreValid", AllBytes()}}));
  EXPECT_EQ(counting.renames, 1);
  // Each value comes back as the single calls read it; the default's type
  // says which was asked for.
  std::vector<RegistryProfile::Value> values = {{"Alphabet", 42},
                                                {"IgnoreChars", std::string("dflt")},
                                                {"MoreValid", 5},
                                                {"Absent", std::string("none")}};
  // Each `data` goes in with its default and comes out with the reading. "MoreValid" is stored as
  // a string but asked for as an integer, so its 5 stays, and the last check shows that the stored
  // string is unharmed.
  counting.GetProfileValues("Options", values);
  EXPECT_EQ(std::get<int>(values[0].data), -7);
  EXPECT_EQ(std::get<std::string>(values[1].data), "C:\\\"x\"");
  EXPECT_EQ(std::get<int>(values[2].data), 5);  // a string asked for as an integer
  EXPECT_EQ(std::get<std::string>(values[3].data), "none");
  EXPECT_EQ(counting.GetProfileString("Options", "MoreValid", ""), AllBytes());
}

TEST_F(RegistryProfileTest, SeveralValuesAreSavedAllOrNone) {
  ASSERT_TRUE(profile_.WriteProfileInt("Options", "Alphabet", 7));
  const std::string before = ReadWholeFile(File());
  // The first pair could be stored by itself. It must not reach the file, because the second name
  // holds a line feed and is refused.
  EXPECT_FALSE(profile_.WriteProfileValues("Options", {{"Alphabet", 1}, {"Bad\nName", 2}}));
  EXPECT_EQ(ReadWholeFile(File()), before);
  FailingRename failing;
  Aim(failing);
  // Here both names are fine and the failure comes at the rename, so the other way to fail must
  // leave the file alone too.
  EXPECT_FALSE(failing.WriteProfileValues("Options", {{"Alphabet", 1}, {"Numeric", 2}}));
  EXPECT_EQ(ReadWholeFile(File()), before);
}

using RegistryProfileDeathTest = RegistryProfileTest;

// The suite's name ends in DeathTest so that gtest runs it ahead of the ordinary tests.
TEST_F(RegistryProfileDeathTest, CrashBeforeRenameLeavesTheOldFileWhole) {
  ASSERT_TRUE(profile_.WriteProfileInt("Options", "Alphabet", 7));
  ASSERT_TRUE(profile_.WriteProfileString("Options", "MoreValid", AllBytes()));
  const std::string before = ReadWholeFile(File());
  // The block runs in a child process. Only the Rename override leaves with 0; a save that
  // returned before its rename would go on to the exit with 1 and fail the check.
  EXPECT_EXIT(
      {
        CrashBeforeRename crashing;
        Aim(crashing);
        crashing.WriteProfileInt("Options", "Alphabet", 0);
        _exit(1);  // not reached when the save gets to its rename
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadWholeFile(File()), before);
  // The new file was left behind, hidden; it does not disturb the profile.
  EXPECT_EQ(dir_.Entries().size(), 2u);
  // The entries are listed in sorted order and a dot sorts before a capital letter, so the hidden
  // file comes first.
  EXPECT_EQ(dir_.Entries()[0][0], '.');
  EXPECT_EQ(profile_.GetProfileInt("Options", "Alphabet", 1), 7);
  // By now the process that left the hidden file is gone, so this save may take it for dead and
  // remove it.
  ASSERT_TRUE(profile_.WriteProfileInt("Options", "Alphabet", 3));
  EXPECT_EQ(profile_.GetProfileInt("Options", "Alphabet", 1), 3);
  EXPECT_EQ(profile_.GetProfileString("Options", "MoreValid", ""), AllBytes());
  // The next save cleared away what the dead one left.
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"Scrivlet.reg"});
}

TEST_F(RegistryProfileDeathTest, FullDiskLeavesTheOldFileAndNoTemporaryFile) {
  ASSERT_TRUE(profile_.WriteProfileInt("Options", "Alphabet", 7));
  const std::string before = ReadWholeFile(File());
  // A file-size limit makes writes past 64 bytes fail as on a full disk.
  const auto saveOnAFullDisk = [this] {
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, and the save can react to it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Both the soft and the hard limit are 64 bytes. The string of 4096 bytes makes the new file
    // far larger than that, so it cannot be written in full.
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    return profile_.WriteProfileString("Options", "MoreValid", std::string(4096, 'x'));
  };
  // Exit status 0 means the save returned false. The limit and the ignored signal hold for the
  // child only; in the test process they would spoil the tests that follow.
  EXPECT_EXIT(_exit(saveOnAFullDisk() ? 1 : 0), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadWholeFile(File()), before);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"Scrivlet.reg"});
}

TEST_F(RegistryProfileTest, SaveReplacesTheTargetOfALinkAndKeepsPermissions) {
  // The profile's path is a link to this file, as when settings are kept in a folder of their own.
  // Renaming over the link itself would turn it into a plain file and leave the target old.
  const std::string target = dir_ / "dotfiles/Scrivlet.reg";
  std::filesystem::create_directory(dir_ / "dotfiles");
  WriteWholeFile(target, kHead + kOptions + "\"Alphabet\"=dword:00000007\r\n");
  ::chmod(target.c_str(), 0640);
  std::filesystem::create_symlink(target, File());

  ASSERT_TRUE(profile_.WriteProfileInt("Options", "Numeric", 0));
  EXPECT_TRUE(std::filesystem::is_symlink(File()));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the bits for the file's type and leaves its permissions. 0640 is not the mode a
  // new profile gets, so it can only have been taken from the old file.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Reads the target without going through the link, which shows that both the old value and the
  // new one are in the file it points to.
  RegistryProfile direct;
  direct.SetFilePath(target);
  direct.SetRegistryKey("Halvorn");
  direct.SetProfileName("Scrivlet");
  EXPECT_EQ(direct.GetProfileInt("Options", "Alphabet", 1), 7);
  EXPECT_EQ(direct.GetProfileInt("Options", "Numeric", 1), 0);
}

TEST_F(RegistryProfileTest, NewProfileIsPrivateToTheUser) {
  ASSERT_TRUE(profile_.WriteProfileInt("Options", "Alphabet", 1));
  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  // 0600 lets the owner read and write and nobody else do anything.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

}  // namespace

namespace {

// The id of a process that has ended (and been reaped).
pid_t DeadProcess() {
  // The wait matters: until the child is reaped it stays a zombie, and its id still counts as that
  // of a process that exists.
  const pid_t child = ::fork();
  if (child == 0) _exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// Lists the new files of saves that were not finished. The names are hidden and made of the
// profile's name, "tmp", a process id and a number.
std::vector<std::string> TemporaryFiles(const ScopedTempDir& dir) {
  std::vector<std::string> names;
  for (const std::string& name : dir.Entries()) {
    if (name.starts_with(".Scrivlet.reg.tmp-")) names.push_back(name);
  }
  return names;
}

TEST_F(RegistryProfileTest, SaveRemovesTemporaryFilesOfSavesThatDied) {
  const std::string dead = std::to_string(DeadProcess());
  // A second process that only waits, so that there is the id of a running process other than this
  // one.
  const pid_t sleeper = ::fork();
  ASSERT_GE(sleeper, 0);
  if (sleeper == 0) {
    ::pause();
    _exit(0);
  }
  const std::string live = std::to_string(sleeper);
  const std::string self = std::to_string(::getpid());
  // Both carry the id of a process that has ended, with different numbers at the end: the save
  // must clear all of its files and not just the first.
  const std::vector<std::string> stale = {".Scrivlet.reg.tmp-" + dead + "-0", ".Scrivlet.reg.tmp-" + dead + "-17"};
  // Each name fails one condition for removal. The profile itself is in the list too, so that the
  // folder can be compared with it as a whole. The order matters, because the lock below is taken
  // on the third name.
  const std::vector<std::string> kept = {
      ".Other.reg.tmp-" + dead + "-0",       // another file's
      ".Scrivlet.reg.tmp-" + dead,           // not a temporary file's name
      ".Scrivlet.reg.tmp-" + dead + "-1",    // locked: a save in a process this one cannot see
      ".Scrivlet.reg.tmp-" + live + "-0",    // a save still running
      ".Scrivlet.reg.tmp-" + self + "-999",  // one of this process's own
      ".Scrivlet.reg.tmp-x-1",
      "Scrivlet.reg",
  };
  for (const std::string& name : stale) WriteWholeFile(dir_ / name, "half a profi");
  for (const std::string& name : kept) WriteWholeFile(dir_ / name, "REGEDIT4\r\n");
  const int locked = ::open((dir_ / kept[2]).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(locked, 0);
  // A flock lock belongs to the open file and not to the process, so it also stands in the way of
  // a save in this same process that opens the file by itself. Without it this file would look as
  // dead as the stale ones.
  ASSERT_EQ(::flock(locked, LOCK_EX), 0);

  ASSERT_TRUE(profile_.WriteProfileInt("Options", "Alphabet", 1));
  // The listing is sorted, so the names expected are sorted as well. The save's own temporary file
  // is not among them, as it has become the profile.
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir_.Entries(), expected);
  ::close(locked);
  ::kill(sleeper, SIGKILL);
  ::waitpid(sleeper, nullptr, 0);
}

// The contract: a link's target is written, also when it does not exist yet.
TEST_F(RegistryProfileTest, SaveThroughALinkToNothingWritesWhereItPoints) {
  // `saved` tells whether the save can succeed; if it cannot, nothing may appear at `target`.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in dir_, what it points to
    std::string target;                                      // in dir_
    bool saved;
  };
  const std::string absolute = dir_ / "dotfiles/Scrivlet.reg";
  // The second link of the chain is relative and goes through "..", so each link has to be
  // resolved from the folder it lies in. In the last case the folder behind the link is missing
  // and the save must fail: folders are made for the profile's own path, not for the place a link
  // points to.
  const Case cases[] = {
      {"absolute", {{"Scrivlet.reg", absolute}}, "dotfiles/Scrivlet.reg", true},
      {"relative", {{"Scrivlet.reg", "dotfiles/Scrivlet.reg"}}, "dotfiles/Scrivlet.reg", true},
      {"a chain", {{"Scrivlet.reg", "second"}, {"second", "dotfiles/../dotfiles/Scrivlet.reg"}},
       "dotfiles/Scrivlet.reg", true},
      {"into a missing folder", {{"Scrivlet.reg", "gone/Scrivlet.reg"}}, "gone/Scrivlet.reg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the names in the folder are removed and the folder stays, as the fixture's paths lead
    // into it.
    for (const std::string& name : dir_.Entries()) std::filesystem::remove_all(dir_ / name);
    std::filesystem::create_directory(dir_ / "dotfiles");
    for (const auto& [name, to] : c.links) std::filesystem::create_symlink(to, dir_ / name);

    // A link to nothing reads like a missing file: the default and no failure.
    EXPECT_EQ(profile_.GetProfileInt("Options", "Alphabet", 1), 1);
    EXPECT_EQ(profile_.WriteProfileInt("Options", "Alphabet", 7), c.saved);
    EXPECT_TRUE(std::filesystem::is_symlink(File()));
    // For the failed case the empty text is expected of a file that does not exist.
    EXPECT_EQ(ReadWholeFile(dir_ / c.target),
              c.saved ? kHead + kOptions + "\"Alphabet\"=dword:00000007\r\n\r\n" : "");
    EXPECT_EQ(profile_.GetProfileInt("Options", "Alphabet", 1), c.saved ? 7 : 1);
  }
}

// Saves killed with SIGKILL at random moments, over and over: the profile
// is whole after every kill, and what they leave behind does not pile up.
// SCRIVLET_PROFILE_KILLS sets the number of kills (100 by default).
TEST_F(RegistryProfileTest, SavesKilledAtRandomMomentsLeaveAWholeProfile) {
  const char* env = std::getenv("SCRIVLET_PROFILE_KILLS");
  const int kills = env != nullptr ? std::atoi(env) : 100;
  // Two sets of values, saved in turn; the test reads which set each value is from.
  const auto valueOf = [](int set, int i) { return set * 1000 + i; };
  // The two texts differ in length and in every way they are stored, so a file mixed from two
  // saves could not read as either.
  const auto textOf = [](int set) { return set == 0 ? AllBytes() : std::string(300, 'b'); };
  constexpr int kInts = 6;
  // The seed is fixed, so each run draws the same delays. Where in a save a kill falls still
  // depends on how the processes are scheduled.
  std::mt19937 random(20240607);
  std::size_t mostLeftBehind = 0;
  int killedWithAFileLeft = 0;
  for (int kill = 0; kill < kills; ++kill) {
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      RegistryProfile profile;
      Aim(profile);
      // Never ends by itself; only the signal stops it. Each call is a save of its own, so a kill
      // between two of them leaves values of both sets in one whole file, which is allowed.
      for (int set = 0;; set ^= 1) {
        for (int i = 0; i < kInts; ++i) profile.WriteProfileInt("Options", "V" + std::to_string(i), valueOf(set, i));
        profile.WriteProfileString("Options", "Text", textOf(set));
      }
    }
    ::usleep(static_cast<useconds_t>(random() % 4000));
    ::kill(saver, SIGKILL);
    // Reaps the saver, so that its id no longer counts as running when a later save looks at the
    // files left behind.
    ASSERT_EQ(::waitpid(saver, nullptr, 0), saver);

    SCOPED_TRACE("kill " + std::to_string(kill));
    ASSERT_NE(profile_.FileState(), ProfileFileState::kNotUnderstood);
    for (int i = 0; i < kInts; ++i) {
      const int value = profile_.GetProfileInt("Options", "V" + std::to_string(i), -1);
      // -1 stands for a kill that came before the value was first saved. For i = 3 the other
      // values allowed are 3 and 1003.
      EXPECT_TRUE(value == -1 || value == valueOf(0, i) || value == valueOf(1, i)) << value;
    }
    const std::string text = profile_.GetProfileString("Options", "Text", "absent");
    EXPECT_TRUE(text == "absent" || text == textOf(0) || text == textOf(1));
    const std::size_t leftBehind = TemporaryFiles(dir_).size();
    mostLeftBehind = std::max(mostLeftBehind, leftBehind);
    // Counts the rounds that found any file left over, not the files. These figures are only
    // printed, since how many kills fall inside a save is a matter of timing.
    killedWithAFileLeft += leftBehind > 0 ? 1 : 0;
  }
  // A single damaged or unreadable state seen in any round would have left a notice here.
  EXPECT_EQ(notices_, std::vector<std::string>{});
  // One undisturbed save at the end has to clear away whatever the killed ones left.
  ASSERT_TRUE(profile_.WriteProfileInt("Options", "V0", 0));
  EXPECT_EQ(TemporaryFiles(dir_), std::vector<std::string>{});
  std::printf("%d kills, %d left a temporary file, at most %zu at once\n", kills, killedWithAFileLeft,
              mostLeftBehind);
}

}  // namespace
