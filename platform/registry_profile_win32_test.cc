// The profile on Windows: the registry itself, checked through the
// registry's own calls.
#include <windows.h>
#undef GetProfileInt
#undef GetProfileString
#undef WriteProfileString

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "platform/registry_profile.h"

namespace {

// A profile under a company key of its own, removed at the end.
class RegistryProfileWin32Test : public ::testing::Test {
 protected:
  // The random number gives a test a company key of its own, so that values from another run are
  // very unlikely to be found there.
  void SetUp() override {
    company_ = "ScrivletTest" + std::to_string(std::random_device()());
    Aim(profile_);
  }
  // Deletes the company key with every section below it. The result is not checked, since a test
  // that wrote nothing has no key to delete.
  void TearDown() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, Wide("Software\\" + company_).c_str());
  }
  // Points a profile at this test's key and gathers its notices in notices_. The handler captures
  // the fixture, so a profile aimed here must not outlive it.
  void Aim(RegistryProfile& profile) {
    profile.SetRegistryKey(company_);
    profile.SetProfileName("Scrivlet");
    profile.SetNoticeHandler([this](const std::string& notice) { notices_.push_back(notice); });
  }
  // Widens byte by byte, which is right for ASCII only; other characters have to be added as wide
  // literals.
  static std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
  // Spells the path out instead of asking KeyName, so that a wrong path in the profile would show
  // as a missing value. The root is left out because the registry calls take it as a handle.
  std::wstring SectionKey(const std::string& section) const {
    return Wide("Software\\" + company_ + "\\Scrivlet\\" + section);
  }

  // The type and bytes of a value as the registry holds it; false when absent.
  bool Stored(const std::string& section, const std::wstring& name, DWORD& type, std::vector<BYTE>& data) const {
    // Room for the short values used here; a value over 1024 bytes would make the call fail and
    // count as absent.
    data.assign(1024, 0);
    DWORD size = static_cast<DWORD>(data.size());
    // Any type is accepted, so that the caller can check which one was stored, and a REG_EXPAND_SZ
    // value comes back unexpanded.
    if (::RegGetValueW(HKEY_CURRENT_USER, SectionKey(section).c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                       data.data(), &size) != ERROR_SUCCESS) {
      return false;
    }
    // The call has set size to the bytes actually stored, a string's terminating NUL included.
    data.resize(size);
    return true;
  }

  // Puts a value into the registry as another program would.
  void Put(const std::string& section, const std::wstring& name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    // A failed ASSERT returns from this helper only; the test that called it goes on.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    // Type and size go in just as given, which lets a test store a malformed value such as a
    // REG_DWORD of two bytes.
    ASSERT_EQ(::RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    ::RegCloseKey(key);
  }
  void PutString(const std::string& section, const std::wstring& name, const std::wstring& text) {
    // The size is in bytes and counts the NUL: L"9" is (1 + 1) * 2 = 4.
    Put(section, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }

  std::string company_;
  RegistryProfile profile_;
  std::vector<std::string> notices_;
};

TEST_F(RegistryProfileWin32Test, KeepsNoFileAndNamesTheKey) {
  EXPECT_EQ(profile_.FilePath(), "");
  profile_.SetFilePath("C:\\somewhere\\Scrivlet.reg");
  EXPECT_EQ(profile_.FilePath(), "") << "the registry is the store";
  EXPECT_EQ(profile_.Location(), "HKEY_CURRENT_USER\\Software\\" + company_ + "\\Scrivlet");
  EXPECT_EQ(profile_.KeyName("Options"), "HKEY_CURRENT_USER\\Software\\" + company_ + "\\Scrivlet\\Options");
}

TEST_F(RegistryProfileWin32Test, IntegersAreDwordsAndStringsAreRegSz) {
  ASSERT_TRUE(profile_.WriteProfileInt("Options", "MaxWordSize", 20));
  ASSERT_TRUE(profile_.WriteProfileString("Options", "IgnoreChars", "<>"));
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(Stored("Options", L"MaxWordSize", type, data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  // A REG_DWORD is stored low byte first, so 20 comes first and three zeros follow.
  EXPECT_EQ(data, (std::vector<BYTE>{20, 0, 0, 0}));
  ASSERT_TRUE(Stored("Options", L"IgnoreChars", type, data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(data, (std::vector<BYTE>{'<', 0, '>', 0, 0, 0})) << "UTF-16 with its terminating NUL";
}

TEST_F(RegistryProfileWin32Test, ValuesSurviveSaveAndLoad) {
  // Every Windows-1252 byte, curly quotes and all; the string stops at a NUL.
  std::string allBytes;
  // Starts at 1 because a NUL would end the stored string. The counter is an int, as a char could
  // not pass 0xFF to end the loop.
  for (int b = 1; b <= 0xFF; ++b) allBytes += static_cast<char>(b);
  struct Case {
    std::string entry;
    std::string written;
    std::string read;
  };
  const Case strings[] = {
      {"MoreValid", "\x91\x92\x93\x94\x95\x96\x97", "\x91\x92\x93\x94\x95\x96\x97"},
      {"Empty", "", ""},
      {"AllBytes", allBytes, allBytes},
      {"CutAtNul", std::string("ab\0cd", 5), "ab"},
  };
  for (const Case& c : strings) {
    ASSERT_TRUE(profile_.WriteProfileString("Options", c.entry, c.written)) << c.entry;
    // No case reads back as "default", so the stored empty string is told apart from an absent
    // value.
    EXPECT_EQ(profile_.GetProfileString("Options", c.entry, "default"), c.read) << c.entry;
  }
  // The negative values have the top bit set (-1 is four 0xFF bytes) and must come back with their
  // sign. The default 7 is not among the values, so falling back to it would fail.
  for (int value : {0, 1, 100, -1, INT_MIN, INT_MAX}) {
    ASSERT_TRUE(profile_.WriteProfileInt("Options", "Number", value));
    EXPECT_EQ(profile_.GetProfileInt("Options", "Number", 7), value);
  }
  // This object shares only the registry key with profile_, so what it reads must have been stored
  // there.
  RegistryProfile other;
  Aim(other);
  EXPECT_EQ(other.GetProfileString("Options", "MoreValid", ""), "\x91\x92\x93\x94\x95\x96\x97") << "a new object reads it";
  EXPECT_EQ(other.GetProfileInt("options", "number", 7), INT_MAX) << "names match without regard to case";
  EXPECT_TRUE(notices_.empty());
}

TEST_F(RegistryProfileWin32Test, StateSaysWhetherTheSectionsKeyIsThere) {
  EXPECT_EQ(profile_.GetProfileInt("Options", "Alphabet", 5), 5);
  EXPECT_EQ(profile_.FileState(), ProfileFileState::kAbsent);
  // Writing below "Other" also creates the application's key above it, so the kAbsent that follows
  // is about the section's own key and not its parent.
  PutString("Other", L"Something", L"x");
  EXPECT_EQ(profile_.GetProfileInt("Options", "Alphabet", 5), 5);
  EXPECT_EQ(profile_.FileState(), ProfileFileState::kAbsent) << "another section's values are not these";
  PutString("Options", L"Something", L"x");
  EXPECT_EQ(profile_.GetProfileInt("Options", "Alphabet", 5), 5) << "a key without this value";
  EXPECT_EQ(profile_.FileState(), ProfileFileState::kRead);
  EXPECT_TRUE(notices_.empty());
}

TEST_F(RegistryProfileWin32Test, ValuesThatCannotBeReadGiveTheirDefault) {
  const DWORD number = 9;
  const BYTE binary[] = {1, 2, 3, 4};
  PutString("Options", L"NumberAsText", L"9");
  Put("Options", L"TextAsNumber", REG_DWORD, &number, sizeof number);
  // Four bytes are the right size for an integer, so only the type check can turn this value down.
  Put("Options", L"NumberAsBinary", REG_BINARY, binary, sizeof binary);
  // Here the type is right and the size is not: two bytes instead of four, which IntFrom answers
  // with the default.
  Put("Options", L"ShortNumber", REG_DWORD, binary, 2);
  PutString("Options", L"BeyondCp1252", L"\u03c0");  // pi has no Windows-1252 byte
  // Six characters and the NUL make 7 * 2 = 14 bytes. The type is not REG_SZ, so the text is
  // neither expanded nor returned.
  Put("Options", L"Expandable", REG_EXPAND_SZ, L"%TEMP%", 14);
  EXPECT_EQ(profile_.GetProfileInt("Options", "NumberAsText", -3), -3);
  EXPECT_EQ(profile_.GetProfileString("Options", "TextAsNumber", "d"), "d");
  EXPECT_EQ(profile_.GetProfileInt("Options", "NumberAsBinary", -3), -3);
  EXPECT_EQ(profile_.GetProfileInt("Options", "ShortNumber", -3), -3);
  EXPECT_EQ(profile_.GetProfileString("Options", "BeyondCp1252", "d"), "d");
  EXPECT_EQ(profile_.GetProfileString("Options", "Expandable", "d"), "d");
  EXPECT_EQ(profile_.GetProfileString("Options", "Absent", "d"), "d");
  // The state tells whether the section's key could be opened; values of the wrong type do not
  // change it.
  EXPECT_EQ(profile_.FileState(), ProfileFileState::kRead);
}

TEST_F(RegistryProfileWin32Test, NamesThatCannotBeStoredAreRefused) {
  EXPECT_FALSE(profile_.WriteProfileInt("Options", "Line\nBreak", 1));
  EXPECT_FALSE(profile_.WriteProfileInt("Opt\rions", "Name", 1));
  // The explicit length 4 keeps the NUL and the letter after it, where a plain literal would end
  // at "Nu".
  EXPECT_FALSE(profile_.WriteProfileString("Options", std::string("Nu\0l", 4), "x"));
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_FALSE(Stored("Options", L"Line\nBreak", type, data));
}

// Several values at once: read with their defaults where the registry has
// none, written all or none when a name cannot be stored.
TEST_F(RegistryProfileWin32Test, SeveralValuesAreReadAndWrittenTogether) {
  const DWORD eight = 8;
  Put("Options", L"MinWordSize", REG_DWORD, &eight, sizeof eight);
  // Each value carries its default in and its result out in the same field, and the type of that
  // default decides whether an integer or a string is read.
  std::vector<RegistryProfile::Value> values = {{"MinWordSize", 2}, {"MaxWordSize", 20}, {"IgnoreChars", "<>"}};
  profile_.GetProfileValues("Options", values);
  EXPECT_EQ(std::get<int>(values[0].data), 8);
  EXPECT_EQ(std::get<int>(values[1].data), 20) << "absent: its default";
  EXPECT_EQ(std::get<std::string>(values[2].data), "<>");

  ASSERT_TRUE(profile_.WriteProfileValues("Options", {{"MaxWordSize", -5}, {"IgnoreChars", "\x80"}}));
  EXPECT_EQ(profile_.GetProfileInt("Options", "MaxWordSize", 0), -5);
  EXPECT_EQ(profile_.GetProfileString("Options", "IgnoreChars", ""), "\x80");

  // The good value stands first on purpose: Write checks all the names before it sets a value, so
  // -5 must still be there afterwards.
  EXPECT_FALSE(profile_.WriteProfileValues("Options", {{"MaxWordSize", 9}, {"Bad\nName", 1}}));
  EXPECT_EQ(profile_.GetProfileInt("Options", "MaxWordSize", 0), -5) << "nothing written when one cannot be";
  // A name that cannot be stored is refused through the return value alone, without a notice.
  EXPECT_TRUE(notices_.empty());
}

TEST_F(RegistryProfileWin32Test, NonAsciiNamesAreTheirWindows1252Characters) {
  // The literal is split before the "e" because a hex escape takes in every hex digit that
  // follows, and "\xDFe" would be one escape.
  ASSERT_TRUE(profile_.WriteProfileString("Opti\xF6ns", "Gr\xF6\xDF" "e", "\x80"));
  DWORD type = 0;
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, (Wide("Software\\" + company_ + "\\Scrivlet\\Opti") + L"\u00f6ns").c_str(),
                            0, KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  wchar_t text[8] = {};
  DWORD size = sizeof text;
  EXPECT_EQ(::RegQueryValueExW(key, L"Gr\u00f6\u00dfe", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
  EXPECT_EQ(std::wstring(text), L"\u20ac") << "0x80 is the euro sign";
}

}  // namespace

// Text (a file's name) is kept as its characters, whatever they are, so that
// the registry shows the name; bytes of Windows-1252 stay as they were.
TEST_F(RegistryProfileWin32Test, TextIsKeptAsItsCharacters) {
  const struct {
    const char* utf8;
    std::wstring wide;
  } cases[] = {
      {"C:\\Briefe\\r\xC3\xA9sum\xC3\xA9.txt", L"C:\\Briefe\\r\u00E9sum\u00E9.txt"},
      {"\xC3\x81 \xCF\x80 \xF0\x9F\x98\x80.txt", L"\u00C1 \u03C0 \U0001F600.txt"},  // past Windows-1252
      {"", L""},
  };
  for (const auto& c : cases) {
    // Names the case in the message of any failure inside the loop.
    SCOPED_TRACE(c.utf8);
    ASSERT_TRUE(profile_.WriteProfileText("Options", "LastOutput", c.utf8));
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(Stored("Options", L"LastOutput", type, data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // Reads up to the stored NUL, which is there even for the empty text, whose data is just those
    // two bytes.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(data.data())), c.wide);
    EXPECT_EQ(profile_.GetProfileText("Options", "LastOutput", "default"), c.utf8);
  }
  EXPECT_EQ(profile_.GetProfileText("Options", "Absent", "default"), "default");
  PutString("Options", L"Other", L"\u00E9");
  EXPECT_EQ(profile_.GetProfileText("Options", "Other", ""), "\xC3\xA9") << "written by another program";
  EXPECT_EQ(profile_.GetProfileString("Options", "Other", ""), "\xE9") << "the same value as Windows-1252 bytes";
}
