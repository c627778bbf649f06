// Finding the machine's floppy drive when drive A: was given no source.
#pragma once

#include <string>

// `fd0` if that path exists; else `devDir`/NAME for the first NAME (in name
// order) under `sysBlockDir` whose "removable" reads 1 and whose "size"
// reads 2880 (sectors of 512 bytes: a 1.44 MB disk); else empty.
std::string FindFloppyDrive(const std::string& fd0, const std::string& sysBlockDir, const std::string& devDir);
