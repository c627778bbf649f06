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
