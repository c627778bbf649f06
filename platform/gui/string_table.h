// The program's string table: a file of the resource folder that the
// program names at start-up, one string a line as "<number> <text>"
// (Windows-1252; '#' starts a comment line; in the text "\n" is a line
// break, "\t" a tab and "\\" a backslash).
#pragma once

#include <initializer_list>
#include <string>

#include <wx/string.h>

#include "platform/win_types.h"

// Makes `file` (in the resource folder) the string table.
void SetStringTableFile(std::string file);
// The string with number `id`; empty when there is none.
std::string LoadResString(UINT id);
// The string with number `id` in Unicode, with %1 to %9 replaced by the
// first to ninth of `args` (nothing where there are fewer).
wxString AfxFormatString(UINT id, std::initializer_list<wxString> args);
