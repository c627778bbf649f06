// Whole-file reads and crash-safe whole-file replacement, for small files
// such as the profile.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Reads all of the regular file at `path` into `contents`. Returns false,
// leaving `contents` empty, when the file is missing, unreadable, not a
// regular file (a folder, a FIFO, a device) or longer than `maxBytes`.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& contents);

// The folder holding `path`: "." for a bare name, "/" for a name in the root.
std::string ParentFolder(const std::string& path);

// Makes sure the folder `path` exists, creating it and any missing parents
// (mode 0700, as for a user's configuration). True when it is a folder now.
bool CreateDirectories(const std::string& path);

// Moves `from` over `to`, as rename(2) does; true on success.
using RenameFunction = std::function<bool(const std::string& from, const std::string& to)>;

// Replaces the file at `path` by one holding exactly `contents`, so that the
// path names either the whole old file or the whole new one at every moment,
// also across a crash or a full disk: the new file is written beside the old
// one under a hidden temporary name, flushed to the disk, moved over the old
// one with `rename`, and the folder is flushed. A symbolic link at `path` is
// followed and its target replaced. The new file takes the old one's
// permission bits (0600 when there was none). On failure the temporary file
// is removed, the old file is untouched and the result is false.
bool ReplaceFileAtomically(const std::string& path, const std::string& contents, const RenameFunction& rename);
