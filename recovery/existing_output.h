// What an output file already holds, before a scan replaces it.
#pragma once

#include <string>

// True when the file at `path` may be replaced without the user's saying
// so (scrivlet-cli's --overwrite, the desktop program's question): it does
// not exist, is empty, is no regular file or block device (a pipe, a
// terminal, /dev/null), cannot be read to tell, or holds
// text recovered by Scrivlet before (it begins with the banner's first
// line). A disk image or any other document given as the output by mistake,
// for instance with SOURCE and OUTPUT swapped, is not.
bool MayReplaceUnasked(const std::string& path);
