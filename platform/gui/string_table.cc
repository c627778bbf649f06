/*
 * Looks up strings by number in a text file and fills in their placeholders. LoadResString opens
 * the file and reads it from the top on each call, so the first line with the number wins.
 * AfxFormatString builds on it, so a missing string gives an empty result there too.
 */
#include "platform/gui/string_table.h"

#include <fstream>
#include <utility>

#include "platform/gui/ansi_text.h"
#include "platform/gui/dialog_template.h"

namespace {

std::string& StringTableFile() {
  static std::string file;
  return file;
}

// The text of a table line with its escapes resolved: "\n" a line break,
// "\t" a tab, "\\" a backslash.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the end of the text is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    // An unknown escape loses only its backslash: "\q" gives "q".
    out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
  }
  return out;
}

}  // namespace

void SetStringTableFile(std::string file) { StringTableFile() = std::move(file); }

std::string LoadResString(UINT id) {
  if (StringTableFile().empty()) return {};
  const std::string path = ResourcePath(StringTableFile());
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode can leave the carriage return of a CRLF line end in place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    try {
      if (std::stoul(line.substr(0, space)) == id) return Unescaped(line.substr(space + 1));
    } catch (const std::exception&) {
      // std::stoul throws when the first word is no number or too large; such a line is skipped.
      continue;
    }
  }
  return {};
}

wxString AfxFormatString(UINT id, std::initializer_list<wxString> args) {
  const wxString text = AnsiToWx(LoadResString(id));
  wxString out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wxUniChar c = text[i];
    // Only one digit is read, so "%10" is the first argument followed by "0". Inserted arguments
    // are not scanned for placeholders again.
    if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const std::size_t n = static_cast<std::size_t>(text[i + 1].GetValue() - '1');
      if (n < args.size()) out += *(args.begin() + n);
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}
