// Windows' names for whole disks and volumes, which are read below their
// file systems: \\.\A:, \\.\PhysicalDrive1 (also with / for \).
#pragma once

#include <string>

bool IsDiskDeviceName(const std::string& path);
