// The program's string table: res/strings.txt, one string a line as
// "<number> <text>" (Windows-1252; '#' starts a comment line).
#pragma once

#include <string>

#include "platform/win_types.h"

// The string with number `id`; empty when there is none.
std::string LoadResString(UINT id);
