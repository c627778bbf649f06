// The program keeps its texts as byte strings in the system's ANSI code page
// (Windows-1252); the toolkit works in Unicode. These convert between the two
// the way Windows does: every byte has a character (the five bytes that
// Windows-1252 leaves undefined stand for the C1 controls of the same value),
// and a character with no byte becomes '?'.
#pragma once

#include <string>

#include <wx/string.h>

wxString AnsiToWx(const std::string& bytes);
std::string WxToAnsi(const wxString& text);
// Like WxToAnsi, but refuses a character with no byte instead of changing
// it: false, with that character in `unmapped` (if given) and `bytes` left
// unchanged. AnsiToWx's result always converts back to the same bytes.
bool WxToAnsiExact(const wxString& text, std::string& bytes, char32_t* unmapped = nullptr);
