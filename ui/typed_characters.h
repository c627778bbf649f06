// The desktop program's two text settings, IgnoreChars and MoreValid, hold
// what the user typed in Advanced Options as Windows-1252 bytes (the
// system's ANSI code page, as the profile keeps them), whatever code page a
// scan reads the disk in. A scan that reads text in a code page reads those
// two settings in it too, so it is given them converted: the same
// characters, each as its byte in that page.
#pragma once

#include "settings/recovery_settings.h"
#include "platform/code_pages.h"

// `settings` with IgnoreChars and MoreValid converted from Windows-1252 to
// `page`; a character `page` has no byte for is left out (it cannot stand
// on a disk written in that page). The other six values are unchanged.
RecoverySettings TypedCharactersIn(const RecoverySettings& settings, CodePage page);
