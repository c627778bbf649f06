// The files a scan writes must not overwrite what it reads, nor each other.
#pragma once

#include <string>

// Whether a scan of drive A: may write its recovered text to `outputPath`
// and its mapfile to `writeMapfile` (empty: none). It may not when one of
// them would overwrite drive A:'s source or its --mapfile, when both name
// the same file, or when the mapfile's path holds something other than a
// plain file (a folder, a device, a FIFO), which its whole-file replacement
// would destroy: then false, with one sentence or two for the user in
// `error` naming the file and saying that nothing was written.
bool CheckScanOutputs(const std::string& outputPath, const std::string& writeMapfile, std::string* error);
