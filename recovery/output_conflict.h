// The files a scan writes must not overwrite what it reads, nor each other.
#pragma once

#include <string>

// Why a scan of drive A: must not write its recovered text to `outputPath`
// and its mapfile to `writeMapfile` (empty: none): one of them would
// overwrite drive A:'s source or its --mapfile, both name the same file, or
// the mapfile's path holds something other than a plain file (a folder, a
// device, a FIFO), which its whole-file replacement would destroy.
// One sentence or two for the user, naming the file and saying that
// nothing was written; empty when both may be written.
std::string FindOutputConflict(const std::string& outputPath, const std::string& writeMapfile);
