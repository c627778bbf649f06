#include "recovery/encoded_text_filter.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/unicode_text.h"
#include "testing/memory_sink.h"
#include "testing/random_settings.h"
#include "recovery/word_filter.h"

namespace {

struct Counters {
  std::int64_t chars = 0, words = 0, spaces = 0, ignored = 0;
  bool operator==(const Counters&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Counters& c) {
  return os << "{chars " << c.chars << ", words " << c.words << ", spaces " << c.spaces << ", ignored "
            << c.ignored << "}";
}

Counters CountersOf(const TextFilter& f) {
  return {f.BytesRecovered(), f.WordsRecovered(), f.SpacesRecovered(), f.WordsIgnored()};
}

// One sector (or a piece of one), optionally followed by the end of its track.
struct Chunk {
  std::uint16_t head = 0, cylinder = 0, sector = 0;
  std::string bytes;
  bool endsTrack = false;
};

struct Result {
  std::string output;  // without the banner
  Counters counters;
};

Result Feed(TextFilter& filter, const MemorySink& sink, const std::vector<Chunk>& chunks) {
  for (const Chunk& c : chunks) {
    filter.ProcessSector(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), c.head, c.cylinder,
                         c.sector);
    if (c.endsTrack) filter.EndTrack();
  }
  filter.Finish();
  return {sink.bytes, CountersOf(filter)};
}

// Read in `page`, or with the code pages found (auto) without one.
Result Encoded(std::optional<CodePage> page, const std::vector<Chunk>& chunks, const RecoverySettings& settings = {}) {
  MemorySink sink;
  EncodedTextFilter filter(settings, page, sink);
  return Feed(filter, sink, chunks);
}

// The same bytes as consecutive sectors of 512 bytes (the last one shorter).
std::vector<Chunk> Sectors(const std::string& bytes) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 0; at < bytes.size(); at += 512) {
    chunks.push_back({0, 0, static_cast<std::uint16_t>(at / 512 % 18), bytes.substr(at, 512)});
  }
  return chunks;
}

std::string Zeros(std::size_t n) { return std::string(n, '\0'); }

std::string Utf16(const std::u16string& text) {
  std::string bytes;
  for (char16_t u : text) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

// The words of a text, split at whitespace (ASCII and no-break spaces).
std::vector<std::string> Words(const std::string& utf8) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const bool nbsp = utf8.compare(i, 2, "\xC2\xA0") == 0;
    if (utf8[i] == ' ' || utf8[i] == '\t' || utf8[i] == '\r' || utf8[i] == '\n' || nbsp) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (nbsp) ++i;
    } else {
      word.push_back(utf8[i]);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

struct Scenario {
  const char* what;
  std::optional<CodePage> page;  // none: auto
  std::string bytes;
  std::string output;  // UTF-8
};

void CheckScenarios(const std::vector<Scenario>& scenarios) {
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    // Fed as sectors, and again one byte a sector: no boundary may matter.
    EXPECT_EQ(Encoded(s.page, Sectors(s.bytes)).output, s.output);
    std::vector<Chunk> bytewise;
    for (std::size_t i = 0; i < s.bytes.size(); ++i) {
      bytewise.push_back({0, 0, static_cast<std::uint16_t>(i % 18), s.bytes.substr(i, 1), i % 18 == 17});
    }
    EXPECT_EQ(Encoded(s.page, bytewise).output, s.output);
  }
}

// On ASCII without zero bytes (no UTF-16 can start) the character filter
// must give exactly what the byte filter gives, runs of one byte included, labels and counters included,
// under any settings and however the input is cut into sectors and tracks.
TEST(EncodedTextFilterTest, AsciiComesOutAsTheByteFilterWritesIt) {
  std::mt19937 rng(7);
  const std::string alphabet = "abcdefgXYZ0189 .,;!?@'\"-\t\r\n\x01\x0b\x7f";
  for (int round = 0; round < 300; ++round) {
    const RecoverySettings settings = RandomSettings(rng);
    std::vector<Chunk> chunks;
    const int count = 1 + static_cast<int>(rng() % 12);
    for (int k = 0; k < count; ++k) {
      Chunk c{static_cast<std::uint16_t>(rng() % 2), static_cast<std::uint16_t>(rng() % 80),
              static_cast<std::uint16_t>(rng() % 18), "", rng() % 3 == 0};
      const std::size_t length = rng() % 700;
      while (c.bytes.size() < length) {
        // Single bytes, and runs of one byte (which the filter passes over in one go).
        const std::size_t run = rng() % 4 == 0 ? 1 + rng() % 40 : 1;
        c.bytes.append(run, alphabet[rng() % alphabet.size()]);
      }
      chunks.push_back(c);
    }
    MemorySink byteSink;
    WordFilter bytes(settings, byteSink);
    const Result expected = Feed(bytes, byteSink, chunks);
    const CodePage page = kAllCodePages[rng() % std::size(kAllCodePages)];
    for (const std::optional<CodePage> reading : {std::optional<CodePage>(page), std::optional<CodePage>()}) {
      const Result got = Encoded(reading, chunks, settings);
      ASSERT_EQ(got.output, expected.output) << "round " << round << (reading ? "" : ", auto");
      ASSERT_EQ(got.counters, expected.counters) << "round " << round << (reading ? "" : ", auto");
    }
  }
}

// Every letter of every code page comes out as itself in UTF-8 and counts
// as one character of a word.
TEST(EncodedTextFilterTest, EveryCodePageLetterIsALetter) {
  struct Word {
    CodePage page;
    std::string bytes;
    std::string text;
  };
  const std::vector<Word> table = {
      {CodePage::kCp437, "\x82t\x82 Stra\xe1" "e \x87" "a \xa4u \x8e" "rger \xa8Qu\x82?", "été Straße ça ñu Ärger ¿Qué?"},
      {CodePage::kCp850, "\x90" "cole \xb7 \xd4mile \xe0" "scar \xd2tre \xe1", "École À Èmile Óscar Être ß"},
      {CodePage::kCp1252, "\xe9t\xe9 Stra\xdf" "e \x9c" "uvre \x93" "cit\xe9\x94 \x80", "été Straße œuvre “cité” €"},
      {CodePage::kMacRoman, "\x8et\x8e Stra\xa7" "e \xcf" "uvre \xd2" "cit\x8e\xd3 \xdb", "été Straße œuvre “cité” €"},
      {CodePage::kIso8859_1, "\xe9t\xe9 Stra\xdf" "e \xf1u \xbf" "Qu\xe9?", "été Straße ñu ¿Qué?"},
      {CodePage::kIso8859_15, "\xe9t\xe9 \xbd" "uvre \xa4 \xa6" "koda", "été œuvre € Škoda"},
  };
  for (const Word& w : table) {
    SCOPED_TRACE(CodePageName(w.page));
    EXPECT_EQ(Encoded(w.page, {{0, 0, 0, w.bytes + " "}}).output, w.text + " ");
  }
  for (CodePage page : kAllCodePages) {
    SCOPED_TRACE(CodePageName(page));
    for (int b = 0x80; b < 0x100; ++b) {
      const char32_t c = CodePageChar(page, static_cast<std::uint8_t>(b));
      if (!IsUnicodeLetter(c)) continue;
      // Twenty of the letter: the longest word the defaults accept.
      const Result r = Encoded(page, {{0, 0, 0, " " + std::string(20, static_cast<char>(b)) + " "}});
      ASSERT_EQ(r.counters.words, 1) << "byte " << b;
      EXPECT_EQ(r.counters.chars, 22) << "byte " << b;
    }
  }
}

TEST(EncodedTextFilterTest, RulesApplyToCharacters) {
  RecoverySettings ignoreE;
  ignoreE.IgnoreChars = "\xe9";  // é in Windows-1252
  RecoverySettings lettersOnly;
  lettersOnly.Punctuation = 0;
  lettersOnly.Numeric = 0;
  RecoverySettings clean;
  clean.MaxDirtyness = 0;
  RecoverySettings moreValid;
  moreValid.Alphabet = 0;
  moreValid.MoreValid = "\x82";  // é in CP437
  struct Case {
    const char* what;
    CodePage page;
    RecoverySettings settings;
    std::string bytes;
    std::string output;
    Counters counters;
  };
  const std::vector<Case> cases = {
      {"twenty accented letters are one word of twenty characters", CodePage::kCp1252, {},
       std::string(20, '\xe9') + " ", std::string(20, 'x') + " ", {21, 1, 1, 0}},
      {"twenty-one are too long", CodePage::kCp1252, {}, std::string(21, '\xe9') + " ", " ", {22, 0, 1, 1}},
      {"an ignored byte is the code page's character", CodePage::kCp1252, ignoreE, "caf\xe9 cafe ", " cafe ",
       {6, 1, 2, 1}},
      {"more valid holds code page characters", CodePage::kCp437, moreValid, "\x82 a ", "é  ", {3, 1, 2, 1}},
      {"symbols are punctuation", CodePage::kCp1252, lettersOnly, "\x80 \xa7 \xe9t\xe9 ", "  été ",
       {6, 1, 3, 2}},
      {"symbols count as dirt", CodePage::kCp1252, clean, "5\x80 \xaboui\xbb ", "  ", {9, 0, 2, 2}},
      {"a no-break space ends a word and is written", CodePage::kCp1252, {}, "oui\xa0!\n", "oui\u00a0!\n",
       {6, 2, 2, 0}},
      {"a soft hyphen is dropped", CodePage::kCp1252, {}, "r\xe9\xadsum\xe9 ", "résumé ", {7, 1, 1, 0}},
      {"a control spoils the word", CodePage::kCp1252, {}, "ab\x01\xe9 ", " ", {2, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected = c.output;
    if (c.bytes == std::string(20, '\xe9') + " ") {
      expected.clear();
      for (int i = 0; i < 20; ++i) expected += "é";
      expected += " ";
    }
    const Result r = Encoded(c.page, {{0, 0, 0, c.bytes}}, c.settings);
    EXPECT_EQ(r.output, expected);
    EXPECT_EQ(r.counters, c.counters);
  }
}

TEST(EncodedTextFilterTest, Utf16Runs) {
  // Text right after bytes that are not text loses its first word, as it
  // does in the byte filter: a space starts these runs.
  const std::string hello = Utf16(u" Hello, wide world.\r\n");
  CheckScenarios({
      {"every other byte zero", CodePage::kCp437, Zeros(7) + hello + Zeros(9), " Hello, wide world.\r\n"},
      {"after a byte-order mark", CodePage::kCp437, "\xff\xfe" + hello, " Hello, wide world.\r\n"},
      {"a Cyrillic word right after a byte-order mark", CodePage::kCp437, "\xff\xfe" + Utf16(u"\u043c\u0438\u0440 "), "мир "},
      {"at an odd offset after text", CodePage::kCp1252, "ok \x01" + hello, "ok  Hello, wide world.\r\n"},
      {"a run of tabs is not Devanagari", CodePage::kCp437, "\t\t\t\t\t\t\t\t\t\tok ", "\t\t\t\t\t\t\t\t\t\tok "},
      {"accented letters and curly quotes", CodePage::kCp850, Zeros(2) + Utf16(u"\nL\u2019\u00e9t\u00e9 \u00e0 Caf\u00e9s "),
       "\nL’été à Cafés "},
      {"Cyrillic words", CodePage::kCp1252, Zeros(2) + Utf16(u" \u043f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440 "),
       " привет мир "},
      {"ends at a unit that is not text, then bytes again", CodePage::kCp1252,
       Zeros(2) + Utf16(u" one two ") + Zeros(2) + " three ", " one two  three "},
  });
}

TEST(EncodedTextFilterTest, Utf16WordAcrossASectorAndATrack) {
  // "boundary" with the sector boundary in the middle of the unit of 'n'.
  const std::string text = Zeros(2) + Utf16(u" a word boundary here ");
  const std::size_t cut = text.find('n') + 1;
  for (bool endsTrack : {false, true}) {
    SCOPED_TRACE(endsTrack ? "end of track between" : "same track");
    const Result r = Encoded(CodePage::kCp437,
                             {{0, 0, 17, text.substr(0, cut), endsTrack}, {0, 1, 0, text.substr(cut)}});
    EXPECT_EQ(r.output, " a word boundary here ");
    EXPECT_EQ(r.counters, (Counters{22, 4, 5, 1}));
  }
}

TEST(EncodedTextFilterTest, Utf8Sequences) {
  CheckScenarios({
      {"UTF-8 in a DOS code page", CodePage::kCp437, "caf\xc3\xa9 \xe2\x80\x9cna\xc3\xafve\xe2\x80\x9d ",
       "café “naïve” "},
      {"a byte-order mark is dropped", CodePage::kCp1252, "\xef\xbb\xbfStra\xc3\x9f" "e ", "Straße "},
      // «été» in Mac Roman is C7 8E 74 8E C8: C7 8E would be well-formed UTF-8,
      // but the lone 8E after it shows the text is not.
      {"a well-formed pair beside bytes that are not UTF-8", CodePage::kMacRoman, "\xc7\x8et\x8e\xc8 ", "«été» "},
      {"a sequence decoding to a control is not UTF-8", CodePage::kCp1252, "\xc2\x85x ", "Â…x "},
      {"UTF-8 right after a Windows-1252 text", CodePage::kCp1252,
       "caf\xe9\r\nna\xc3\xafve d\xc3\xa9j\xc3\xa0 ", "café\r\nnaïve déjà "},
  });
}

// A justified WordStar paragraph: bit 7 on each word's last character, soft
// spaces, soft returns, a soft hyphen at a line's end, bold and underline.
const std::string kWordStar =
    ".op\r\n"
    "Th\xe5 \x02quic\xeb\x02 brow\xee\xa0\xa0" "fo\xf8 jumpe\xe4\x8d\n"
    "ove\xf2 th\xe5 \x13laz\xf9\x13 dog\xae \xa0" "Recov\x1f\x8d\n"
    "erin\xe7 tex\xf4 i\xf3 fun\xae\r\n"
    "\x1a\x1a\x1a";

TEST(EncodedTextFilterTest, WordStarText) {
  const std::string text =
      ".op\r\nThe quick brown  fox jumped\r\nover the lazy dog.  Recovering text is fun.\r\n";
  CheckScenarios({
      {"in a DOS code page", CodePage::kCp437, kWordStar, text},
      {"in Windows-1252", CodePage::kCp1252, Zeros(3) + "\r\n" + kWordStar, "\r\n" + text},
      {"opening with a print control", CodePage::kCp437, "\r\n\x13Title\x13\r\n" + kWordStar,
       "\r\nTitle\r\n" + text},
      {"followed by code page text", CodePage::kCp850, kWordStar + "\r\n\x82t\x82 ", text + "\r\nété "},
  });
  // Without the soft returns a Spanish text's word-final accents stay accents.
  CheckScenarios({
      {"word-final accents without WordStar's soft returns", CodePage::kCp437,
       "Aqu\xa1 est\xa0 el caf\x82, s\xa1.\r\n", "Aquí está el café, sí.\r\n"},
  });
}

TEST(EncodedTextFilterTest, WordStarWordAcrossASectorBoundary) {
  const std::size_t cut = kWordStar.find("Recov") + 3;  // "Rec|ov", before its soft hyphen
  for (std::size_t at : {cut, kWordStar.find("jumpe") + 5}) {
    SCOPED_TRACE(at);
    const Result r = Encoded(CodePage::kCp437, {{0, 0, 0, kWordStar.substr(0, at), true}, {0, 1, 0, kWordStar.substr(at)}});
    EXPECT_EQ(Words(r.output), Words(".op The quick brown fox jumped over the lazy dog. Recovering text is fun."));
  }
}

// A Word file information block at a sector's start, naming the text at
// 0x200-0x240 of its stream.
std::string WordStream(const std::string& text) {
  std::string fib = Zeros(0x200);
  fib[0] = '\xec';
  fib[1] = '\xa5';
  fib[2] = '\xc1';
  fib[0x18] = '\x00';
  fib[0x19] = '\x02';
  const std::size_t end = 0x200 + text.size();
  fib[0x1c] = static_cast<char>(end & 0xFF);
  fib[0x1d] = static_cast<char>(end >> 8);
  return fib + text + Zeros(64);
}

TEST(EncodedTextFilterTest, WordMarks) {
  const std::string field = "\rPage \x13 PAGE \x14" "3\x15 of\x07" "two\x07\r";
  CheckScenarios({
      {"in a Word document's text", CodePage::kCp1252, WordStream(field), "\rPage  PAGE 3 of\ttwo\t\r"},
      {"elsewhere the rules hold", CodePage::kCp1252, Zeros(512) + field, "\rPage  PAGE  \r"},
      {"in UTF-16 text", CodePage::kCp1252, Zeros(2) + Utf16(u"\rPage \x13 PAGE \x14" "3\x15 of\x07two\x07\r"),
       "\rPage  PAGE 3 of\ttwo\t\r"},
  });
}

// A WordPerfect 5.1 document: the header, a prefix, then the document area.
std::string WordPerfectDocument(const std::string& area) {
  std::string header("\xff" "WPC\x20\x00\x00\x00\x01\x0a\x00\x01\x00\x00\x00\x00", 16);
  return header + std::string(16, '\x07') + area + Zeros(32);
}

TEST(EncodedTextFilterTest, WordPerfectCodes) {
  // Bold on (0x9D) and off (0x9C), underline (0x94, 0x95), a hard space
  // (0xA0), a soft hyphen (0xAC), an extended character of the ASCII set,
  // one of another set, a variable-length code (a font change, 0xD1).
  using namespace std::string_literals;
  const std::string area =
      "\r\nThe \x9d" "bold\x9c word\x94" "and\x95\xa0more rec\xac" "overed \xc0" "A\x00\xc0" "B caf\xc0\x29\x01\xc0 "
      "x\xd1\x01\x06\x00\x01\x02\x03\x06\x00\xd1y \r\n"s;
  // The header's bytes are read as code page text, as any other bytes are.
  CheckScenarios({
      {"in a WordPerfect document", CodePage::kCp850, WordPerfectDocument(area),
       "\u00a0WPC \n\r\nThe bold wordand more recovered AB  xy \r\n"},
      // The document area may begin with a code: it is read as one.
      {"a document area that begins with a code", CodePage::kCp850,
       WordPerfectDocument("\xd1\x01\x06\x00\x01\x02\x03\x06\x00\xd1 bold\x9dword "s),
       "\u00a0WPC \n boldword "},
      // Elsewhere the same bytes are CP850 characters.
      {"elsewhere code page characters", CodePage::kCp850, "\r\nThe \x9d" "bold\x9c word ",
       "\r\nThe Øbold£ word "},
  });
}

// `text` in `page`, every character of which the page has.
std::string InPage(std::u32string_view text, CodePage page) {
  std::string bytes;
  for (char32_t c : text) {
    int found = -1;
    for (int b = 0; b < 256 && found < 0; ++b) {
      if (CodePageChar(page, static_cast<std::uint8_t>(b)) == c) found = b;
    }
    EXPECT_GE(found, 0) << "U+" << std::hex << static_cast<unsigned>(c) << " in " << CodePageName(page);
    bytes.push_back(static_cast<char>(found));
  }
  return bytes;
}

std::string Utf8(std::u32string_view text) {
  std::string utf8;
  for (char32_t c : text) AppendUtf8(c, utf8);
  return utf8;
}

TEST(EncodedTextFilterTest, AutoReadsEachStretchInItsCodePage) {
  const struct {
    CodePage page;
    std::u32string_view text;
  } documents[] = {
      {CodePage::kCp437, U"\r\nLe grenier de ma grand-mère : on y accède par un escalier étroit, été comme hiver.\r\n"},
      {CodePage::kMacRoman, U"\rJe t'écris de la maison où nous passons l'été ; les enfants sont rentrés trempés.\r"},
      {CodePage::kCp850, U"\r\nNão imaginas as coisas que ela guardou: botões, lições e cartas à mão.\r\n"},
      {CodePage::kCp1252, U"\r\nTodos los sábados por la mañana, «¡qué fresquito, señora!», gritan.\r\n"},
      {CodePage::kIso8859_15, U"\nEn kopp kaffe kostet 3,50 € på kaféen, og været var strålende.\n"},
      {CodePage::kCp437, U"\r\nVi åt kräftor på ön och såg solen gå ner över sjön.\r\n"},
  };
  std::string apart;     // the files with zeros between them
  std::string adjacent;  // each in sectors of its own, its last one filled with spaces
  std::string text;
  for (const auto& d : documents) {
    apart += InPage(d.text, d.page) + Zeros(5);
    adjacent += InPage(d.text, d.page);
    adjacent.append((512 - adjacent.size() % 512) % 512, ' ');
    text += Utf8(d.text);
  }
  CheckScenarios({{"files apart", std::nullopt, apart, text}});
  EXPECT_EQ(Words(Encoded(std::nullopt, Sectors(adjacent)).output), Words(text)) << "files side by side";
}

// A step that reads several bytes (a UTF-16 unit here) may end past the
// bytes whose page is settled; the pages of the text after it must not
// depend on that.
TEST(EncodedTextFilterTest, AutoPagesHoldAfterAStepAcrossTheSettledBytes) {
  const std::string dos = InPage(U"\r\nLe grenier : on y accède par un escalier étroit, été comme hiver.\r\n",
                                 CodePage::kCp437);
  const std::string mac = InPage(U"\rJe t'écris de la maison où nous passons l'été ; les enfants sont rentrés.\r",
                                 CodePage::kMacRoman);
  for (std::size_t unitAt = 240; unitAt < 272; ++unitAt) {
    // UTF-16 text across the 256th byte, a unit starting at each offset.
    std::string disk = dos;
    disk.append(unitAt - disk.size() - 20, ' ');
    disk += Zeros(2) + Utf16(u" wide text ") + Zeros(2);
    disk.resize(1024, '\0');
    disk += mac + Zeros(600);
    std::vector<Chunk> bytewise;
    for (char b : disk) bytewise.push_back({0, 0, 0, std::string(1, b)});
    const Result whole = Encoded(std::nullopt, {{0, 0, 0, disk}});
    EXPECT_EQ(Encoded(std::nullopt, bytewise).output, whole.output) << unitAt;
    EXPECT_NE(whole.output.find(Utf8(U"rentrés")), std::string::npos) << unitAt;
  }
}

// The encodings found by their structure are read as they are whatever the
// code pages of the text around them.
TEST(EncodedTextFilterTest, AutoRecognisesTheOtherEncodings) {
  const std::string field = "\rPage \x13 PAGE \x14" "3\x15 of\x07" "two\x07\r";
  CheckScenarios({
      {"UTF-16LE", std::nullopt, Zeros(7) + Utf16(u" Hello, wide world \u00e9t\u00e9.\r\n"),
       " Hello, wide world été.\r\n"},
      {"UTF-8", std::nullopt, "caf\xc3\xa9 \xe2\x80\x9cna\xc3\xafve\xe2\x80\x9d ", "café “naïve” "},
      {"WordStar", std::nullopt, kWordStar,
       ".op\r\nThe quick brown  fox jumped\r\nover the lazy dog.  Recovering text is fun.\r\n"},
      {"Word's marks", std::nullopt, WordStream(field), "\rPage  PAGE 3 of\ttwo\t\r"},
  });
  // The WordPerfect header's first byte is code page text: it reads
  // differently in each page.
  const std::string area = "\r\nThe \x9d" "bold\x9c word\x94" "and\x95\xa0more rec\xac" "overed ";
  const std::string output = Encoded(std::nullopt, Sectors(WordPerfectDocument(area))).output;
  const std::string expected = "\r\nThe bold wordand more recovered ";
  ASSERT_GE(output.size(), expected.size());
  EXPECT_EQ(output.substr(output.size() - expected.size()), expected) << output;
}

// With the pages found, the bytes of IgnoreChars (and MoreValid) are
// Windows-1252, as the settings keep them: the same characters in every
// stretch. Here 0xE9 is é, which is 0x82 in a DOS stretch.
TEST(EncodedTextFilterTest, AutoReadsTheSettingsInWindows1252) {
  RecoverySettings ignoreE;
  ignoreE.IgnoreChars = "\xe9";
  const std::string dos = InPage(U"\r\nUn café à la gare, l'été dernier, près de la fenêtre.\r\n", CodePage::kCp437);
  const std::string windows = InPage(U"\r\nUn café à la gare, l'été dernier, très loin.\r\n", CodePage::kCp1252);
  const std::string output = Encoded(std::nullopt, Sectors(dos + Zeros(600) + windows), ignoreE).output;
  EXPECT_EQ(Words(output), Words(Utf8(U"Un  à la gare,  dernier, près de la fenêtre. "
                                     U"Un  à la gare,  dernier, très loin.")));
}

// A label names the sector where the whitespace character begins: here a
// UTF-8 no-break space split across two sectors.
TEST(EncodedTextFilterTest, LabelsNameTheSectorOfTheWhitespace) {
  RecoverySettings labels;
  labels.WriteSec = 1;
  const Result r = Encoded(CodePage::kCp1252,
                           {{0, 5, 3, "\x01x\xc2"}, {0, 5, 4, "\xa0y ", true}, {0, 6, 0, std::string("\0 ", 2), true}},
                           labels);
  EXPECT_EQ(r.output, "\rHead: 0 Cylinder: 5 Sector: 3\r\u00a0y \rHead: 0 Cylinder: 6 Sector: 0\r ");
}

TEST(EncodedTextFilterTest, HeldBackTextIsWrittenAtFinish) {
  MemorySink sink;
  EncodedTextFilter filter(RecoverySettings{}, CodePage::kCp1252, sink);
  const std::string text = "last words \x01";
  filter.ProcessSector(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), 0, 0, 0);
  EXPECT_EQ(sink.bytes, "");
  filter.Finish();
  EXPECT_EQ(sink.bytes, "last words ");
}

// However the disk is cut into sectors, the same text comes out: fed one
// byte a sector, no run, lookahead or mode can reach past a boundary in one
// go, so this compares every shortcut with the plain byte-at-a-time path.
TEST(EncodedTextFilterTest, SectorBoundariesChangeNothing) {
  std::mt19937 rng(11);
  const std::vector<std::string> pieces = {
      Zeros(40), std::string(70, '\xf6'), std::string(30, 'e'), std::string(25, '.'), "  \r\n",
      Utf16(u" Hello, wide world \u00e9t\u00e9\r\n"), "\xff\xfe" + Utf16(u"\u043c\u0438\u0440 "),
      kWordStar, "caf\xc3\xa9 na\xc3\xafve ", "caf\xe9 \xe0 l'\xe9t\xe9 ", "\x13x\x14y\x15\x07", WordStream("a\x07b "),
      "\x82t\x82 \x8d\n", "word\xa0\xa0next ",
      WordPerfectDocument(std::string("a\x9d" "b\xc0x\x00\xc0 \xd1\x01\x02\x00\xaa\xd1 c\xc3\x01\xc3 ", 20))};
  for (int round = 0; round < 120; ++round) {
    RecoverySettings settings = RandomSettings(rng);
    settings.WriteSec = 0;  // labels name sectors, which differ between the two feeds
    std::string disk;
    const int count = 1 + static_cast<int>(rng() % 14);
    for (int k = 0; k < count; ++k) {
      if (rng() % 3 == 0) {
        for (int i = 0; i < 20; ++i) disk.push_back(static_cast<char>(rng()));
      } else {
        disk += pieces[rng() % pieces.size()];
      }
    }
    const CodePage page = kAllCodePages[rng() % std::size(kAllCodePages)];
    std::vector<Chunk> bytewise;
    for (char b : disk) bytewise.push_back({0, 0, 0, std::string(1, b)});
    for (const std::optional<CodePage> reading : {std::optional<CodePage>(page), std::optional<CodePage>()}) {
      const Result whole = Encoded(reading, {{0, 0, 0, disk}}, settings);
      const Result pieces1 = Encoded(reading, bytewise, settings);
      ASSERT_EQ(whole.output, pieces1.output) << "round " << round << (reading ? "" : ", auto");
      ASSERT_EQ(whole.counters, pieces1.counters) << "round " << round << (reading ? "" : ", auto");
    }
  }
}

}  // namespace
