// The files a scan writes must not overwrite what it reads, nor each other,
// nor the user's saved settings.
#pragma once

#include <string>

// Names the file the user's settings are saved in (empty: none), which no
// scan output may overwrite. The front end sets it once, before its first
// scan; it holds for the whole process.
void SetSavedSettingsFile(const std::string& path);

// Whether a scan of drive A: may write its recovered text to `outputPath`
// and its mapfile to `writeMapfile` (empty: none). It may not when one of
// them would overwrite drive A:'s source or its --mapfile or the saved
// settings (directly or through a link), when both name the same file, when
// the mapfile's path holds something other than a plain file (a folder, a
// device, a FIFO), which its whole-file replacement would destroy, or when
// it holds anything but a ddrescue mapfile (recognised by its content; an
// empty file is replaced too): then false, with one sentence or two for
// the user in `error` naming the file and saying that nothing was written.
bool CheckScanOutputs(const std::string& outputPath, const std::string& writeMapfile, std::string* error);
