// The application's icon (IDR_MAINFRAME): the images of res/scrivlet.ico,
// 32 x 32 and 16 x 16. Empty when the file is missing or unreadable.
#pragma once

#include <wx/iconbndl.h>

wxIconBundle LoadAppIcon();
