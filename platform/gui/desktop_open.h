// Opening a file or folder with the desktop's own program for it (the file
// manager for a folder, the text editor for a text file), as Windows'
// ShellExecute "open" does; on Linux through xdg-open.
#pragma once

#include <functional>
#include <string>

// Asks the desktop to open `path`. False when no program could be started.
bool OpenWithDesktop(const std::string& path);

// Makes OpenWithDesktop call `open` instead (tests); an empty function
// restores the desktop.
void SetDesktopOpenerForTesting(std::function<bool(const std::string&)> open);
