/*
 * Encodes known texts in their code pages, joins them into streams, runs CodePagePlan over these
 * and looks at the page given to each byte. PagesOf plays the part of the filter, feeding the plan
 * and collecting pages as they settle. Two tests compare the characters read with those of the
 * original texts; the last compares pages between different ways of cutting one stream, with no
 * fixed answer.
 */
#include "recovery/code_page_plan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The bytes of `text` in `page`, every character of which the page has.
std::string Encode(std::u32string_view text, CodePage page) {
  std::string bytes;
  for (char32_t c : text) {
    // The lowest byte that gives the character wins. A character the page lacks fails the
    // expectation but still adds one byte, 0xFF, so byte offsets go on matching character offsets.
    int found = -1;
    for (int b = 0; b < 256 && found < 0; ++b) {
      if (CodePageChar(page, static_cast<std::uint8_t>(b)) == c) found = b;
    }
    EXPECT_GE(found, 0) << "U+" << std::hex << static_cast<unsigned>(c) << " in " << CodePageName(page);
    bytes.push_back(static_cast<char>(found));
  }
  return bytes;
}

// The page of every byte of `stream`, fed to a plan in pieces of the sizes
// `cut` gives (the whole stream at once when it gives 0).
template <typename Cut>
std::vector<CodePage> PagesOf(const std::string& stream, Cut cut) {
  CodePagePlan plan;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
  std::vector<CodePage> pages;
  std::size_t fed = 0;
  std::size_t from = 0;  // the bytes still held: from the first unsettled one on
  while (fed < stream.size()) {
    const std::size_t step = cut();
    fed = step == 0 ? stream.size() : std::min(stream.size(), fed + step);
    const bool end = fed == stream.size();
    // Feeds again everything from the first byte without a page, which leaves no gap. Fed byte by
    // byte, a long stream keeps `from` at 0 until 803 bytes are in: the block at 768 needs its 32
    // bytes and 3 of context, and starting it settles the first 256.
    plan.Plan(bytes + from, fed - from, from, end);
    EXPECT_LE(plan.SettledTo(), fed);
    while (pages.size() < plan.SettledTo()) pages.push_back(plan.PageAt(pages.size()));
    from = pages.size();
  }
  // The loop does not run for an empty stream, so the end is announced here with no bytes.
  if (stream.empty()) plan.Plan(bytes, 0, 0, true);
  EXPECT_EQ(plan.SettledTo(), stream.size());
  return pages;
}

std::vector<CodePage> PagesOf(const std::string& stream) {
  return PagesOf(stream, [] { return std::size_t{0}; });
}

struct Document {
  CodePage page;
  std::u32string_view text;
};

const Document kFrenchDos{CodePage::kCp437,
                          U"Le grenier de ma grand-mère\r\n\r\nOn y accède par un escalier étroit dont la troisième "
                          U"marche grince toujours, été comme hiver. Chaque soir, elle rapportait chez elle une "
                          U"disquette avec les lettres de la journée.\r\n"};
const Document kFrenchMac{CodePage::kMacRoman,
                          U"Lettre à Hélène\r\rJe t'écris depuis la petite maison où nous passons l'été. Les "
                          U"enfants ont passé l'après-midi à chercher des crabes ; ils sont rentrés trempés.\r"};
// CP850 has ã and õ but CP437 does not, so reading this text as CP437 would show.
const Document kPortuguese{CodePage::kCp850,
                           U"Carta ao meu irmão\r\n\r\nNão imaginas a quantidade de coisas que ela guardou: jornais, "
                           U"caixas de botões e, numa gaveta da cómoda, disquetes com etiquetas escritas à mão.\r\n"};
const Document kNorwegian{CodePage::kIso8859_15,
                          U"Turen til Paris\n\nVi reiste med nattoget og kom fram tidlig om morgenen, trøtte og "
                          U"sultne, men i strålende humør. En kopp kaffe kostet 3,50 €.\n"};
const Document kSpanish{CodePage::kCp1252,
                        U"El mercado de los sábados\r\n\r\nTodos los sábados por la mañana, la plaza mayor se llena "
                        U"de puestos. «¡Qué fresquito, señora!», gritan; «¿Me pone medio de aceitunas?».\r\n"};

// Every high byte of each document reads in the page chosen as in its own.
void ExpectEachDocumentRead(const std::string& stream, const std::vector<std::size_t>& starts,
                            const std::vector<Document>& documents, const std::vector<CodePage>& pages) {
  ASSERT_EQ(pages.size(), stream.size());
  for (std::size_t d = 0; d < documents.size(); ++d) {
    const std::string bytes = Encode(documents[d].text, documents[d].page);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<std::uint8_t>(bytes[i]);
      const std::size_t at = starts[d] + i;
      ASSERT_EQ(static_cast<std::uint8_t>(stream[at]), b);
      // Characters are compared rather than pages because pages can agree: é is 0x82 in both CP437
      // and CP850, so either choice passes for it.
      EXPECT_EQ(CodePageChar(pages[at], b), CodePageChar(documents[d].page, b))
          << "document " << d << " byte " << i << " read in " << CodePageName(pages[at]);
    }
  }
}

TEST(CodePagePlanTest, FilesSideBySideTakeTheirOwnPages) {
  struct Layout {
    const char* what;
    std::string between;  // after each document
    bool wholeSectors;    // and then up to the next sector
  };
  // Eight zeros are more than kGap, so the next file begins a stretch and a change of page costs
  // 3. Blank lines count as text and leave only the sector start at that price. The 0xF6 fill
  // counts as text too, though its run scores nothing: a change after it costs 8 unless the piece
  // starts a sector.
  const Layout layouts[] = {
      {"each file in its own sectors, the rest of its last sector zeros", "", true},
      {"each file in its own sectors, the rest of its last sector blank lines", "\r\n", true},
      {"files after one another, zeros between", std::string(8, '\0'), false},
      {"files after one another, a format's fill between", std::string(40, '\xf6'), false},
  };
  // The first document comes again at the end, so the plan has to return to a page it has left.
  const std::vector<Document> documents = {kFrenchDos, kFrenchMac, kPortuguese, kNorwegian, kSpanish,
                                           kFrenchDos};
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    std::string stream;
    std::vector<std::size_t> starts;
    for (const Document& d : documents) {
      starts.push_back(stream.size());
      stream += Encode(d.text, d.page);
      if (layout.wholeSectors) {
        // The outer modulo keeps a full sector from gaining another: a size of 600 gives 424, a
        // size of 1024 gives 0.
        const std::size_t rest = (512 - stream.size() % 512) % 512;
        for (std::size_t k = 0; k < rest; ++k) stream.push_back(layout.between.empty() ? '\0' : layout.between[k % 2]);
      } else {
        stream += layout.between;
      }
    }
    ExpectEachDocumentRead(stream, starts, documents, PagesOf(stream));
  }
}

// Compressed data reads as no page in particular: the page of the text
// before it goes on into the text after it, which has but one accent.
TEST(CodePagePlanTest, DataThatIsNotProseMovesNoPage) {
  std::mt19937 rng(5);
  std::string data(3000, '\0');
  // About half of random bytes are high, so a 32-byte block averages some 16 against the limit of
  // 10, and a block over the limit scores nothing.
  for (char& b : data) b = static_cast<char>(rng());
  const Document after{CodePage::kMacRoman, U" and so on, said the café owner.\r"};
  const std::string stream = Encode(kFrenchMac.text, kFrenchMac.page) + data + Encode(after.text, after.page);
  // Each character is one byte in these pages, so text.size() is also the encoded length and
  // places the second document at the stream's end.
  ExpectEachDocumentRead(stream, {0, stream.size() - after.text.size()}, {kFrenchMac, after}, PagesOf(stream));
}

// However the stream comes in pieces, each byte gets the same page.
TEST(CodePagePlanTest, CuttingTheStreamChangesNothing) {
  std::mt19937 rng(9);
  // The 600 zeros are longer than kLag, the UTF-8 part has sequences a cut can split, and the last
  // part spells été in CP437, MacRoman and CP1252 bytes in turn.
  const std::vector<std::string> parts = {
      Encode(kFrenchDos.text, kFrenchDos.page), Encode(kFrenchMac.text, kFrenchMac.page),
      Encode(kPortuguese.text, kPortuguese.page), Encode(kNorwegian.text, kNorwegian.page),
      Encode(kSpanish.text, kSpanish.page), std::string(600, '\0'), std::string(70, '\xf6'),
      "caf\xc3\xa9 d\xc3\xa9j\xc3\xa0 ", "\x82t\x82 \x8et\x8e \xe9t\xe9 "};
  for (int round = 0; round < 40; ++round) {
    std::string stream;
    const int count = static_cast<int>(rng() % 12);
    for (int k = 0; k < count; ++k) {
      if (rng() % 4 == 0) {
        for (std::size_t i = rng() % 200; i > 0; --i) stream.push_back(static_cast<char>(rng()));
      } else {
        stream += parts[rng() % parts.size()];
      }
    }
    const std::vector<CodePage> whole = PagesOf(stream);
    const std::size_t most = 1 + rng() % 700;
    // The steps run from 1 to `most`, never 0, which would mean the whole stream. The one-byte
    // steps below then put a cut at every position, inside UTF-8 sequences and fills too.
    EXPECT_EQ(PagesOf(stream, [&] { return 1 + rng() % most; }), whole) << "round " << round;
    EXPECT_EQ(PagesOf(stream, [] { return std::size_t{1}; }), whole) << "round " << round;
  }
}

}  // namespace
