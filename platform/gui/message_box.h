// MessageBoxA: a modal message box owned by a window, with the style flags
// and results the program uses: the text beside the icon the style names
// (none without an MB_ICON flag), the buttons below; a line of the text
// wraps at a space before it makes the box wide. It runs the toolkit's
// modal loop, so window messages from worker threads keep being handled
// while it is open.
#pragma once

#include <string>

#include <wx/string.h>

#include "platform/win_types.h"

class wxMessageDialogBase;
class wxWindow;

#ifndef MB_OK  // Windows' own header has them, with these values
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;  // the second button (No, Cancel) is the default
#endif

// Results, as on Windows.
inline constexpr int IDYES_RESULT = 6;
inline constexpr int IDNO_RESULT = 7;

// Shows `text` (Windows-1252) under `caption` and waits for the user.
// Returns 1 (OK), 2 (Cancel), 6 (Yes) or 7 (No).
int MessageBoxA(wxWindow* owner, const std::string& text, const std::string& caption, UINT type);
// The same with a text and caption in Unicode.
int MessageBoxUnicode(wxWindow* owner, const wxString& text, const wxString& caption, UINT type);
// The text `box` was given, before its lines were wrapped.
wxString MessageBoxText(const wxMessageDialogBase& box);
