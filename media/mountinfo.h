// Reading the kernel's table of mounts (/proc/self/mountinfo).
#pragma once

#include <string>
#include <string_view>

// The mount source (the field after the file-system type, such as
// "/dev/sdb1") of the first entry of `mountinfo` whose device number is
// `major`:`minor`; octal escapes such as \040 are decoded. Empty when no
// entry has that number.
std::string MountSourceOf(std::string_view mountinfo, unsigned major, unsigned minor);
