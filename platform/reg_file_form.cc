/*
 * Converts a whole export file between its bytes and a UTF-8 body, and single strings to and from
 * hex(1) bytes. DecodeRegFile goes by the byte-order mark first; without one it must find the
 * header in the raw bytes, since the header then decides how the rest is read. The other functions
 * use the two parts of the form separately: the encoding governs the bytes of the file, the header
 * those of hex(1), so a REGEDIT4 file in UTF-16LE still gives such strings as Windows-1252 bytes.
 */
#include "platform/reg_file_form.h"

#include "platform/unicode_text.h"

namespace {

constexpr std::string_view kRegedit4 = "REGEDIT4";
constexpr std::string_view kVersion5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kEol = "\r\n";

using Header = RegFileForm::Header;
using Encoding = RegFileForm::Encoding;

bool SameNoCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// CR counts as blank because TakeHeader cuts at LF alone.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Finds the header among the first non-blank line of `text` (ASCII in every
// form) and leaves `text` holding what follows that line.
bool TakeHeader(std::string_view& text, Header& header) {
  for (;;) {
    const std::size_t lf = text.find('\n');
    const std::string_view line = Trim(text.substr(0, lf));
    text.remove_prefix(lf == text.npos ? text.size() : lf + 1);
    // Blank lines are passed over while text remains. For "\r\n\r\n" the second turn leaves
    // nothing, so it goes on to the comparisons and returns false.
    if (line.empty() && lf != text.npos && !text.empty()) continue;
    if (SameNoCase(line, kRegedit4)) {
      header = Header::kRegedit4;
      return true;
    }
    if (SameNoCase(line, kVersion5)) {
      header = Header::kVersion5;
      return true;
    }
    return false;
  }
}

std::string_view HeaderLine(Header header) { return header == Header::kRegedit4 ? kRegedit4 : kVersion5; }

}  // namespace

bool DecodeRegFile(std::string_view bytes, RegFileForm& form, std::string& body, std::string* problem) {
  std::string text;  // the whole file as UTF-8, when its encoding is known before the header
  bool eightBit = false;
  if (bytes.starts_with(kUtf16LeBom)) {
    // Set before the conversion can fail, so after a false return `form` may be half filled;
    // RegFile::Parse resets it.
    form.encoding = Encoding::kUtf16LeWithBom;
    if (!Utf16LeToUtf8(bytes.substr(kUtf16LeBom.size()), text)) {
      if (problem != nullptr) *problem = "it begins with a UTF-16 byte-order mark but is not UTF-16 text";
      return false;
    }
  } else if (bytes.starts_with(kUtf8Bom)) {
    form.encoding = Encoding::kUtf8WithBom;
    text = bytes.substr(kUtf8Bom.size());
    if (!IsUtf8(text)) {
      if (problem != nullptr) *problem = "it begins with a UTF-8 byte-order mark but is not UTF-8 text";
      return false;
    }
  } else {
    // `text` holds raw bytes in this case; the header is ASCII, so it can be found in them all the
    // same.
    eightBit = true;
    text = bytes;
  }
  std::string_view rest = text;
  if (!TakeHeader(rest, form.header)) {
    if (problem != nullptr) *problem = "it does not begin with \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\"";
    return false;
  }
  if (!eightBit) {
    body = rest;
  } else if (form.header == Header::kRegedit4) {
    form.encoding = Encoding::kAnsi;
    body = Cp1252ToUtf8(rest);
  } else {
    form.encoding = Encoding::kUtf8;
    // Only the part after the header is checked, as TakeHeader has matched what comes before as
    // blank or ASCII.
    if (!IsUtf8(rest)) {
      if (problem != nullptr) *problem = "it is a Version 5.00 file in neither UTF-8 nor UTF-16";
      return false;
    }
    body = rest;
  }
  return true;
}

std::string EncodeRegFile(const RegFileForm& form, std::string_view body) {
  const std::string text = std::string(HeaderLine(form.header)) + std::string(kEol) + std::string(body);
  std::string bytes;
  switch (form.encoding) {
    case Encoding::kAnsi:
      if (!Utf8ToCp1252(text, bytes)) {
        // Not reached: RegFile takes in only text that CanEncode allows.
        bytes.clear();
        for (char c : text) bytes += (c & 0x80) != 0 ? '?' : c;
      }
      return bytes;
    case Encoding::kUtf8:
      return text;
    case Encoding::kUtf8WithBom:
      return std::string(kUtf8Bom) + text;
    case Encoding::kUtf16LeWithBom:
      Utf8ToUtf16Le(text, bytes);
      return std::string(kUtf16LeBom) + bytes;
  }
  return bytes;
}

bool CanEncode(const RegFileForm& form, std::string_view utf8) {
  std::string ignored;
  // The conversion is run just for its result. The other encodings carry all of Unicode, so there
  // valid UTF-8 is enough.
  return form.encoding == Encoding::kAnsi ? Utf8ToCp1252(utf8, ignored) : IsUtf8(utf8);
}

bool StringToHexBytes(const RegFileForm& form, std::string_view utf8, std::string& bytes) {
  if (form.header == Header::kRegedit4) {
    if (!Utf8ToCp1252(utf8, bytes)) return false;
    bytes += '\0';
    return true;
  }
  if (!Utf8ToUtf16Le(utf8, bytes)) return false;
  bytes.append(2, '\0');
  return true;
}

bool HexBytesToString(const RegFileForm& form, std::string_view bytes, std::string& utf8) {
  const std::size_t unit = form.header == Header::kRegedit4 ? 1 : 2;
  // Empty data has no terminator, and an odd count cannot be UTF-16.
  if (bytes.size() < unit || bytes.size() % unit != 0) return false;
  for (std::size_t i = 0; i < bytes.size(); i += unit) {
    const bool nul = bytes.substr(i, unit).find_first_not_of('\0') == std::string_view::npos;
    // One test for two rules: a zero unit must be the last, and the last must be zero. Under
    // REGEDIT4 61,00 passes and gives "a"; 61,00,62,00 fails at the second byte, and 61 alone at
    // its end.
    if (nul != (i + unit == bytes.size())) return false;
  }
  const std::string_view data = bytes.substr(0, bytes.size() - unit);
  if (unit == 1) {
    utf8 = Cp1252ToUtf8(data);
    return true;
  }
  return Utf16LeToUtf8(data, utf8);
}
