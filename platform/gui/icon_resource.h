// Icons among the numbered resources: the images of the .ico file that the
// program registered for a resource number (RegisterResourceFile).
#pragma once

#include <wx/iconbndl.h>

#include "platform/win_types.h"

// The images of icon resource `id`; empty when no file is registered for it
// or the file is missing or unreadable.
wxIconBundle LoadIconResource(UINT id);
