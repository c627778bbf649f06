/*
 * Checks RegFile from outside: the tests build file bytes, parse them, look values up or set them,
 * and compare what Serialize gives. Written files are parsed once more in several tests, so that
 * reader and writer are held to each other as well as to the expected text. A test chooses the
 * form through the header and byte-order mark of the bytes it parses, as RegFile has no setter for
 * it.
 */
#include "platform/reg_file.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/reg_export.h"

namespace {

using Header = RegFileForm::Header;
using Encoding = RegFileForm::Encoding;

const std::string kKey = "HKEY_CURRENT_USER\\Software\\Other";
// "Grüße – “quoted”" in UTF-8, as RegFile holds it.
const std::string kGreeting = Utf8Of(u"Gr\u00FC\u00DFe \u2013 \u201Cquoted\u201D");

// A refused file is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the test then goes on with an empty RegFile.
RegFile Parsed(const std::string& bytes) {
  RegFile file;
  std::string problem;
  EXPECT_TRUE(file.Parse(bytes, &problem)) << problem;
  return file;
}

TEST(RegFileTest, ReadsEveryExportFormAndWritesItBackUnchanged) {
  const std::u16string key = u"[HKEY_CURRENT_USER\\Software\\Other]\r\n";
  const std::u16string count = u"\"Count\"=dword:0000002a\r\n";
  // REGEDIT4 gives a string beyond printable ASCII as Windows-1252 bytes.
  const std::u16string regedit4 = u"REGEDIT4\r\n\r\n" + key +
                                  u"\"Greeting\"=hex(1):47,72,fc,df,65,20,96,20,93,71,75,6f,74,65,64,94,00\r\n" +
                                  count + u"\r\n";
  const std::u16string version5 = u"Windows Registry Editor Version 5.00\r\n\r\n" + key +
                                  u"\"Greeting\"=\"Gr\u00FC\u00DFe \u2013 \u201Cquoted\u201D\"\r\n" + count + u"\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    RegFileForm form;
  };
  // The hex(1) bytes of Greeting are the same in the three REGEDIT4 files, since the header and
  // not the encoding decides them: 16 characters, with 96 the dash and 93 and 94 the curly quotes,
  // then 00. That line is 68 characters long, so Serialize does not break it.
  const Case cases[] = {
      {"REGEDIT4 in ANSI", AnsiOf(regedit4), {Header::kRegedit4, Encoding::kAnsi}},
      {"REGEDIT4 after a UTF-8 byte-order mark", kUtf8Bom + Utf8Of(regedit4),
       {Header::kRegedit4, Encoding::kUtf8WithBom}},
      {"REGEDIT4 in UTF-16LE", kUtf16LeBom + Utf16LeOf(regedit4), {Header::kRegedit4, Encoding::kUtf16LeWithBom}},
      {"Version 5.00 in UTF-16LE (regedit's export)", kUtf16LeBom + Utf16LeOf(version5),
       {Header::kVersion5, Encoding::kUtf16LeWithBom}},
      {"Version 5.00 in UTF-8", Utf8Of(version5), {Header::kVersion5, Encoding::kUtf8}},
      {"Version 5.00 in UTF-8 with a byte-order mark", kUtf8Bom + Utf8Of(version5),
       {Header::kVersion5, Encoding::kUtf8WithBom}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RegFile file = Parsed(c.bytes);
    EXPECT_EQ(file.Form(), c.form);
    const RegValue* greeting = file.Find(kKey, "Greeting");
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(*greeting, RegValue::String(kGreeting));
    // Lower case here against "Count" in the file: names match in any case.
    const RegValue* number = file.Find(kKey, "count");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(*number, RegValue::Dword(42));
    // Byte equality holds because the inputs are already spelled as Serialize writes: CR LF, a
    // blank line after the header and after the key, eight dword digits, lower-case hex.
    EXPECT_EQ(file.Serialize(), c.bytes);
  }
}

TEST(RegFileTest, HeaderMayFollowBlankLinesAndBeInAnyCase) {
  struct Case {
    std::string bytes;
    Header header;
  };
  const Case cases[] = {
      {"\r\n\r\nREGEDIT4\r\n", Header::kRegedit4},
      {"\n \t\nREGEDIT4\n", Header::kRegedit4},
      {"regedit4\r\n", Header::kRegedit4},
      {"  REGEDIT4  \r\n", Header::kRegedit4},
      {"windows registry editor VERSION 5.00\r\n", Header::kVersion5},
      {kUtf8Bom + "\r\nWindows Registry Editor Version 5.00\r\n", Header::kVersion5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    RegFile file = Parsed(c.bytes + "[" + kKey + "]\r\n\"Count\"=dword:00000001\r\n");
    EXPECT_EQ(file.Form().header, c.header);
    ASSERT_NE(file.Find(kKey, "Count"), nullptr);
    // Written back with the header alone on the first line, spelled as regedit does.
    const std::string head = c.header == Header::kRegedit4 ? "REGEDIT4" : "Windows Registry Editor Version 5.00";
    EXPECT_EQ(Parsed(file.Serialize()), file);
    const std::string written = file.Serialize();
    // find_first_not_of treats the mark as a set of bytes, so it finds the first letter of the
    // header with or without a mark. The 5 added to the length covers two CR LF pairs and the
    // bracket.
    EXPECT_EQ(written.substr(written.find_first_not_of(kUtf8Bom), head.size() + 5), head + "\r\n\r\n[");
  }
}

TEST(RegFileTest, FilesInNoFormAreRefusedWithAReason) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The cases fail at different steps: no header on the first line that is not blank, broken text
  // behind a byte-order mark, or stray bytes under Version 5.00. The big-endian text needs its
  // length given because it holds NULs, and it spells '4' as \x34 because \04 would be read as one
  // octal escape.
  const Case cases[] = {
      {"empty", ""},
      {"blank lines only", "\r\n\r\n"},
      {"plain text", "hello\r\nworld\r\n"},
      {"a comment before the header", "; saved by hand\r\nREGEDIT4\r\n"},
      {"Windows 3.1's header", "REGEDIT\r\n"},
      {"a header with more on its line", "REGEDIT4 please\r\n"},
      {"UTF-16 big-endian", "\xFE\xFF" + std::string("\0R\0E\0G\0E\0D\0I\0T\0\x34", 16)},
      {"UTF-16 without a byte-order mark", Utf16LeOf(u"REGEDIT4\r\n")},
      {"UTF-16 of odd length", kUtf16LeBom + Utf16LeOf(u"REGEDIT4\r\n") + "x"},
      {"UTF-16 with a lone surrogate", kUtf16LeBom + Utf16LeOf(u"REGEDIT4\r\n\"a\"=\"") + std::string("\x00\xD8", 2) + Utf16LeOf(u"\"")},
      {"a UTF-8 byte-order mark before other bytes", kUtf8Bom + "REGEDIT4\r\n\"a\"=\"caf\xE9\"\r\n"},
      {"Version 5.00 neither UTF-8 nor UTF-16", "Windows Registry Editor Version 5.00\r\n\"a\"=\"caf\xE9\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts with contents, to show that a refused Parse drops them too.
    RegFile file = Parsed("REGEDIT4\r\n\r\n[" + kKey + "]\r\n\"Count\"=dword:00000001\r\n");
    std::string problem;
    EXPECT_FALSE(file.Parse(c.bytes, &problem));
    EXPECT_NE(problem, "");
    // Equality with a new RegFile means the form is back at its default as well.
    EXPECT_EQ(file, RegFile());
  }
}

TEST(RegFileTest, EveryHexTypeComesBackAsItWasRead) {
  struct Case {
    std::string line;   // as read
    std::uint32_t type;
    std::string bytes;
    std::string written;  // as written back
  };
  // `written` differs from `line` where the writer has one spelling: type 3 loses its number, and
  // other types lose leading zeros and capitals. Data holding NULs is given with its length,
  // without which the string would stop at the first.
  const Case cases[] = {
      {"hex(0):01", 0, "\x01", "hex(0):01"},
      {"hex(0):", 0, "", "hex(0):"},
      {"hex:00,ff", 3, std::string("\0\xff", 2), "hex:00,ff"},
      {"hex(3):0a", 3, "\n", "hex:0a"},
      {"hex(2):25,00", 2, std::string("%\0", 2), "hex(2):25,00"},
      {"hex(5):00,00,00,01", 5, std::string("\0\0\0\x01", 4), "hex(5):00,00,00,01"},
      {"hex(7):61,00,00", 7, std::string("a\0\0", 3), "hex(7):61,00,00"},
      {"HEX(A):", 10, "", "hex(a):"},
      {"hex(b):01,02,03,04,05,06,07,08", 11, "\x01\x02\x03\x04\x05\x06\x07\x08", "hex(b):01,02,03,04,05,06,07,08"},
      {"hex(00000010):ab", 16, "\xab", "hex(10):ab"},
      {"hex(ffffffff):ab", 0xffffffff, "\xab", "hex(ffffffff):ab"},
      {"hex(1):41", 1, "A", "hex(1):41"},              // no terminator: not a whole string
      {"hex(4):01,02", 4, "\x01\x02", "hex(4):01,02"},  // not four bytes: not a dword
  };
  // Both headers are tried, as they differ in what a whole string is: the single byte 41 has no
  // terminator under REGEDIT4 and is half a unit under Version 5.00, so it stays kHex under both.
  for (Header header : {Header::kRegedit4, Header::kVersion5}) {
    const std::string head = header == Header::kRegedit4 ? "REGEDIT4" : "Windows Registry Editor Version 5.00";
    for (const Case& c : cases) {
      SCOPED_TRACE(head + " " + c.line);
      const RegFile file = Parsed(head + "\r\n\r\n[" + kKey + "]\r\n\"V\"=" + c.line + "\r\n");
      const RegValue* value = file.Find(kKey, "V");
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(value->kind, RegValue::Kind::kHex);
      EXPECT_EQ(value->hexType, c.type);
      EXPECT_EQ(value->bytes, c.bytes);
      const std::string written = file.Serialize();
      EXPECT_NE(written.find("\"V\"=" + c.written + "\r\n"), std::string::npos) << written;
      const RegFile again = Parsed(written);
      ASSERT_NE(again.Find(kKey, "V"), nullptr);
      EXPECT_EQ(*again.Find(kKey, "V"), *value);
    }
  }
}

// What a string turns into depends on what the form can carry.
TEST(RegFileTest, StringsAreWrittenAsTheFormAllows) {
  const std::string japan = Utf8Of(u"\u65E5\u672C");
  struct Case {
    const char* what;
    std::string emptyFile;
    std::string text;
    std::string written;  // "" when the form cannot carry the string
  };
  // A file of a header alone fixes the form and has no keys.
  const std::string ansi4 = "REGEDIT4\r\n";
  const std::string utf8Of4 = kUtf8Bom + "REGEDIT4\r\n";
  const std::string utf8Of5 = "Windows Registry Editor Version 5.00\r\n";
  // Version 5.00 bytes are UTF-16LE: U+65E5 gives e5,65, the line break 0a,00 and the terminator
  // 00,00. Under REGEDIT4 CJK text has no hex(1) bytes, so it needs quotes, and a line break rules
  // those out.
  const Case cases[] = {
      {"REGEDIT4, printable ASCII", ansi4, "a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
      {"REGEDIT4, Latin letters", ansi4, Utf8Of(u"Gr\u00FC\u00DFe"), "hex(1):47,72,fc,df,65,00"},
      {"REGEDIT4, a tab", ansi4, "a\tb", "hex(1):61,09,62,00"},
      {"REGEDIT4, CJK", ansi4, japan, ""},
      {"REGEDIT4 in UTF-8, CJK", utf8Of4, japan, "\"" + japan + "\""},
      {"REGEDIT4 in UTF-8, CJK and a line break", utf8Of4, japan + "\n", ""},
      {"Version 5.00, Latin letters", utf8Of5, Utf8Of(u"Gr\u00FC\u00DFe"), "\"" + Utf8Of(u"Gr\u00FC\u00DFe") + "\""},
      {"Version 5.00, CJK", utf8Of5, japan, "\"" + japan + "\""},
      {"Version 5.00, a tab", utf8Of5, "a\tb", "hex(1):61,00,09,00,62,00,00,00"},
      {"Version 5.00, a C1 control", utf8Of5, "\xC2\x81", "hex(1):81,00,00,00"},
      {"Version 5.00, CJK and a line break", utf8Of5, japan + "\n", "hex(1):e5,65,2c,67,0a,00,00,00"},
      {"not UTF-8", utf8Of5, "caf\xE9", ""},
      {"a NUL", utf8Of5, std::string("a\0b", 3), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegFile file = Parsed(c.emptyFile);
    const bool stored = file.Set(kKey, "S", RegValue::String(c.text));
    EXPECT_EQ(stored, !c.written.empty());
    if (!stored) {
      EXPECT_EQ(file.Find(kKey, "S"), nullptr);
      continue;
    }
    const std::string written = file.Serialize();
    // The CR LF in front ties the match to the start of a line.
    EXPECT_NE(written.find("\r\n\"S\"=" + c.written + "\r\n"), std::string::npos) << written;
    const RegFile again = Parsed(written);
    ASSERT_NE(again.Find(kKey, "S"), nullptr);
    EXPECT_EQ(again.Find(kKey, "S")->bytes, c.text);
  }
}

TEST(RegFileTest, NamesTheFormCannotCarryAreRefused) {
  const std::string japan = Utf8Of(u"\u65E5\u672C");
  RegFile ansi = Parsed("REGEDIT4\r\n");
  EXPECT_FALSE(ansi.Set(kKey + "\\" + japan, "V", RegValue::Dword(1)));
  EXPECT_FALSE(ansi.Set(kKey, japan, RegValue::Dword(1)));
  EXPECT_FALSE(ansi.Set(kKey, "caf\xE9", RegValue::Dword(1)));  // not UTF-8
  // The second and third calls had a usable key, so equality here shows that a refused value name
  // does not leave the key behind.
  EXPECT_EQ(ansi, Parsed("REGEDIT4\r\n"));
  // The Japanese names go in when the encoding is UTF-16LE, so it was the form that refused them
  // above.
  RegFile unicode = Parsed(kUtf16LeBom + Utf16LeOf(u"Windows Registry Editor Version 5.00\r\n"));
  ASSERT_TRUE(unicode.Set(kKey + "\\" + japan, japan, RegValue::Dword(1)));
  EXPECT_NE(Parsed(unicode.Serialize()).Find(kKey + "\\" + japan, japan), nullptr);
}

}  // namespace
