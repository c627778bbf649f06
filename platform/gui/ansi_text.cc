/*
 * Converts text between Windows-1252 bytes and wxString with the cp1252 functions, either
 * replacing or refusing characters that have no byte.
 */
#include "platform/gui/ansi_text.h"

#include "platform/cp1252.h"

wxString AnsiToWx(const std::string& bytes) {
  wxString out;
  out.reserve(bytes.size());
  for (char b : bytes) out += wxUniChar(static_cast<wxUniChar::value_type>(Cp1252ToChar(static_cast<unsigned char>(b))));
  return out;
}

std::string WxToAnsi(const wxString& text) {
  std::string out;
  out.reserve(text.length());
  for (wxUniChar c : text) {
    std::string byte;
    // Each character is converted alone, so one without a byte costs a single '?' and the rest is
    // kept.
    out += UnicodeToCp1252(std::u32string(1, static_cast<char32_t>(c.GetValue())), byte) ? byte : std::string("?");
  }
  return out;
}

bool WxToAnsiExact(const wxString& text, std::string& bytes, char32_t* unmapped) {
  std::u32string chars;
  chars.reserve(text.length());
  for (wxUniChar c : text) chars.push_back(static_cast<char32_t>(c.GetValue()));
  return UnicodeToCp1252(chars, bytes, unmapped);
}
