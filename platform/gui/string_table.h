// The program's string table: a file of the resource folder that the
// program names at start-up, one string a line as "<number> <text>"
// (Windows-1252; '#' starts a comment line).
#pragma once

#include <string>

#include "platform/win_types.h"

// Makes `file` (in the resource folder) the string table.
void SetStringTableFile(std::string file);
// The string with number `id`; empty when there is none.
std::string LoadResString(UINT id);
