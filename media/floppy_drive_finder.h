// Finding the machine's floppy drive when drive A: was given no source.
#pragma once

#include <string>

// `fd0` if that path exists; else `devDir`/NAME for the first NAME (in name
// order) under `sysBlockDir` whose "removable" reads 1 and whose "size"
// reads 2880 (sectors of 512 bytes: a 1.44 MB disk); else empty.
std::string FindFloppyDrive(const std::string& fd0, const std::string& sysBlockDir, const std::string& devDir);

// This machine's floppy drive, for drive A: when it was given no source:
// on Linux FindFloppyDrive("/dev/fd0", "/sys/block", "/dev"); on Windows
// \\.\A: when the system has a drive A:. Empty when there is none.
std::string FindSystemFloppyDrive();
// What the machine lacks when FindSystemFloppyDrive finds nothing, for the
// user: "no /dev/fd0 and no removable 1.44 MB drive".
std::string NoSystemFloppyDrive();
