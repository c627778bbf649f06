// make-encoding-disk: builds a 1.44 MB FAT12 floppy image holding documents
// in the encodings of 1985-2000, then wipes both FATs and the root
// directory, so that only a reader of raw sectors gets the text back:
//   grenier   French, CP437, CR LF        winter    German, CP850, CR LF
//   mercado   Spanish, Windows-1252       lettre    French, Mac Roman, CR
//   report    English, WordStar (justified: bit 7 on each word's last
//             letter, soft spaces and returns, a soft hyphen, bold, underline)
//   reise     German, UTF-16LE with a byte-order mark ("Unicode" text)
//   cuaderno  Spanish, UTF-8              reunion   French, Word 97 .doc
//   carta     Portuguese, CP850, CR LF    fjellet   Norwegian, ISO 8859-15, LF
//   stugan    Swedish, CP437, CR LF       brief     German, Mac Roman, CR
// and a file of fixed pseudo-random bytes (a compressed archive, as far as
// the filter can tell), written with FatFloppy as DOS writes them. stugan
// ends with blank lines up to a whole sector, so that its text runs straight
// on into brief's, as two files lying side by side in different code pages
// do.
//
//   make-encoding-disk DOCS_DIR OUT.img OUT.manifest
//
// DOCS_DIR holds the originals in UTF-8 (NAME.ENCODING.txt) and reunion.doc,
// which LibreOffice made once from reunion.doc.html:
//   soffice --headless --infilter="HTML (StarWriter)" --convert-to "doc:MS Word 97" reunion.doc.html
// (antiword reads it back as the reference text).
// The manifest names each file's encoding and its sectors on the disk (image
// order), one line each: NAME ENCODING FIRST_SECTOR SECTOR_COUNT. Two runs
// give identical files.

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/fixed_random.h"
#include "platform/code_pages.h"
#include "tools/fat_floppy.h"
#include "tools/generator_io.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr DosStamp kStamp{1998, 3, 12, 18, 30};
constexpr std::size_t kWordStarWidth = 65;  // WordStar's default right margin

std::u32string DecodeUtf8(const Bytes& bytes) {
  std::u32string text;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t b = bytes[i];
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) c = (c << 6) | (bytes.at(i + static_cast<std::size_t>(k)) & 0x3F);
    text.push_back(c);
    i += static_cast<std::size_t>(n);
  }
  return text;
}

// The text's lines ending in `newline`, in code page `page`.
Bytes EncodeCodePage(const std::u32string& text, CodePage page, const std::string& newline) {
  Bytes out;
  for (char32_t c : text) {
    if (c == '\n') {
      out.insert(out.end(), newline.begin(), newline.end());
      continue;
    }
    int found = -1;
    for (int b = 0x20; b < 0x100 && found < 0; ++b) {
      if (CodePageChar(page, static_cast<std::uint8_t>(b)) == c) found = b;
    }
    if (found < 0) throw GeneratorFailure("a character the code page lacks: U+" + std::to_string(static_cast<unsigned>(c)));
    out.push_back(static_cast<std::uint8_t>(found));
  }
  return out;
}

Bytes EncodeUtf16(const std::u32string& text) {
  Bytes out = {0xFF, 0xFE};
  auto unit = [&](char32_t u) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  };
  for (char32_t c : text) {
    if (c == '\n') unit('\r');
    unit(c);  // the texts hold no character beyond U+FFFF
  }
  return out;
}

// DOS text with blank lines (CR LF) added up to a whole number of sectors.
Bytes PadToSector(Bytes text) {
  if (text.size() % 2 != 0) text.push_back(' ');
  while (text.size() % FatFloppy::kSectorSize != 0) {
    text.push_back('\r');
    text.push_back('\n');
  }
  return text;
}

std::vector<std::string> Split(const std::string& paragraph) {
  std::vector<std::string> words;
  std::istringstream in(paragraph);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A WordStar document: dot commands, then each paragraph reformatted and
// justified to the right margin. Every word but a paragraph's last ends in a
// character with bit 7 set; extra spaces are soft (0xA0) and lines that the
// paragraph continues end with a soft return (0x8D 0x0A). In each paragraph
// the first long word that fits is hyphenated at a line end with a soft hyphen,
// and a few words are bold (^B) or underlined (^S). The file ends with ^Z
// up to a whole record of 128 bytes.
Bytes EncodeWordStar(const std::string& text) {
  std::string s = ".op\r\n.pl 66\r\n.mt 3\r\n";
  std::vector<std::string> paragraphs;
  std::istringstream in(text);
  std::string para;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      if (!para.empty()) paragraphs.push_back(para);
      para.clear();
    } else {
      para += (para.empty() ? "" : " ") + line;
    }
  }
  if (!para.empty()) paragraphs.push_back(para);
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    std::vector<std::string> words = Split(paragraphs[p]);
    if (p == 0) {  // the title: underlined, not reformatted
      s += "\x13" + paragraphs[p] + "\x13\r\n\r\n";
      continue;
    }
    // Gather lines of words that fit the margin.
    std::vector<std::vector<std::string>> lines(1);
    std::size_t width = 0;
    bool hyphenated = false;
    for (std::size_t w = 0; w < words.size(); ++w) {
      std::string word = words[w];
      if (w % 23 == 7) word = "\x02" + word + "\x02";  // bold
      const std::size_t need = (lines.back().empty() ? 0 : width + 1) + words[w].size();
      if (need > kWordStarWidth && !lines.back().empty()) {
        if (!hyphenated && words[w].size() >= 8 && width + 6 <= kWordStarWidth) {
          // Break the word with a soft hyphen (0x1F), the rest on the next line.
          const std::size_t head = 4;
          lines.back().push_back(word.substr(0, head) + "\x1F");
          lines.push_back({});
          lines.back().push_back(word.substr(head));
          width = word.size() - head;
          hyphenated = true;
          continue;
        }
        lines.push_back({});
        width = 0;
      }
      width = (lines.back().empty() ? 0 : width + 1) + words[w].size();
      lines.back().push_back(word);
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
      const bool last = l + 1 == lines.size();
      std::size_t used = 0;
      for (const std::string& w : lines[l]) used += w.size();
      std::size_t gaps = lines[l].size() - 1;
      std::size_t extra = (!last && gaps > 0 && used + gaps < kWordStarWidth) ? kWordStarWidth - used - gaps : 0;
      for (std::size_t w = 0; w < lines[l].size(); ++w) {
        std::string word = lines[l][w];
        const bool finalWord = last && w + 1 == lines[l].size();
        if (!finalWord && word.back() != '\x1F') {
          // Bit 7 on the last character that is not a print control.
          std::size_t k = word.size() - 1;
          while (k > 0 && word[k] == '\x02') --k;
          word[k] = static_cast<char>(word[k] | 0x80);
        }
        s += word;
        if (w + 1 < lines[l].size()) {
          s += ' ';
          const std::size_t soft = gaps == 0 ? 0 : extra / gaps + (w < extra % gaps ? 1 : 0);
          s.append(soft, '\xA0');
        }
      }
      s += last ? "\r\n\r\n" : "\x8D\n";
    }
  }
  s.append(128 - s.size() % 128, '\x1A');
  return Bytes(s.begin(), s.end());
}

// A file of the disk: its original, its DOS name, its encoding and its bytes.
struct File {
  std::string name;
  std::string dosName;
  std::string encoding;
  Bytes bytes;
};

std::vector<File> Documents(const std::string& dir) {
  auto text = [&](const std::string& name) { return ReadInputFile(dir + "/" + name); };
  auto chars = [&](const std::string& name) { return DecodeUtf8(text(name)); };
  const Bytes report = text("report.wordstar.txt");
  return {
      {"grenier.cp437.txt", "GRENIER.TXT", "cp437", EncodeCodePage(chars("grenier.cp437.txt"), CodePage::kCp437, "\r\n")},
      {"winter.cp850.txt", "WINTER.TXT", "cp850", EncodeCodePage(chars("winter.cp850.txt"), CodePage::kCp850, "\r\n")},
      {"archive.bin", "ARCHIVE.ZIP", "binary", FixedRandom(1998).NextBytes(20000)},
      {"mercado.cp1252.txt", "MERCADO.TXT", "cp1252", EncodeCodePage(chars("mercado.cp1252.txt"), CodePage::kCp1252, "\r\n")},
      {"report.wordstar.txt", "REPORT.WS", "wordstar", EncodeWordStar(std::string(report.begin(), report.end()))},
      {"lettre.macroman.txt", "LETTRE.TXT", "macroman", EncodeCodePage(chars("lettre.macroman.txt"), CodePage::kMacRoman, "\r")},
      {"reise.utf16.txt", "REISE.TXT", "utf16", EncodeUtf16(chars("reise.utf16.txt"))},
      {"cuaderno.utf8.txt", "CUADERNO.TXT", "utf8", text("cuaderno.utf8.txt")},
      {"reunion.doc", "REUNION.DOC", "doc", text("reunion.doc")},
      {"carta.cp850.txt", "CARTA.TXT", "cp850", EncodeCodePage(chars("carta.cp850.txt"), CodePage::kCp850, "\r\n")},
      {"fjellet.iso8859-15.txt", "FJELLET.TXT", "iso8859-15",
       EncodeCodePage(chars("fjellet.iso8859-15.txt"), CodePage::kIso8859_15, "\n")},
      {"stugan.cp437.txt", "STUGAN.TXT", "cp437",
       PadToSector(EncodeCodePage(chars("stugan.cp437.txt"), CodePage::kCp437, "\r\n"))},
      {"brief.macroman.txt", "BRIEF.TXT", "macroman", EncodeCodePage(chars("brief.macroman.txt"), CodePage::kMacRoman, "\r")},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make-encoding-disk DOCS_DIR OUT.img OUT.manifest\n");
    return 1;
  }
  try {
    FatFloppy disk;
    std::ostringstream manifest;
    for (const File& f : Documents(argv[1])) {
      disk.Create(f.dosName, f.bytes, kStamp);
      const std::vector<std::uint16_t> clusters = disk.Clusters(f.dosName);
      for (std::size_t k = 1; k < clusters.size(); ++k) {
        if (clusters[k] != clusters[k - 1] + 1) throw GeneratorFailure(f.name + " does not lie in one piece");
      }
      manifest << f.name << ' ' << f.encoding << ' ' << FatFloppy::SectorOfCluster(clusters.front()) << ' '
               << clusters.size() << '\n';
    }
    // Both FATs and the root directory wiped.
    Bytes image = disk.Image();
    std::fill(image.begin() + FatFloppy::kFatFirstSector * FatFloppy::kSectorSize,
              image.begin() + FatFloppy::kDataFirstSector * FatFloppy::kSectorSize, 0);
    WriteOutputFile(argv[2], image);
    const std::string lines = manifest.str();
    WriteOutputFile(argv[3], std::vector<std::uint8_t>(lines.begin(), lines.end()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-encoding-disk: %s\n", e.what());
    return 1;
  }
  return 0;
}
