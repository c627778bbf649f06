// Whole-file reads and crash-safe whole-file replacement, for small files
// such as the profile.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

enum class FileRead {
  kRead,          // `contents` holds the whole file
  kMissing,       // nothing at the path: no file, a link to nothing, a path through a plain file
  kNotPlainFile,  // a folder, a FIFO, a device or a socket
  kTooLarge,      // longer than the limit
  kFailed,        // the file is there but could not be read (no permission, I/O error)
};

// Reads all of the regular file at `path` into `contents`, which is left
// empty on any outcome but kRead. `errorNumber` (if given) receives the
// errno value for kFailed.
FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& contents,
                         int* errorNumber = nullptr);

// The folder holding `path`: "." for a bare name, "/" for a name in the root.
std::string ParentFolder(const std::string& path);

// Makes sure the folder `path` exists, creating it and any missing parents
// (mode 0700, as for a user's configuration). True when it is a folder now.
bool CreateDirectories(const std::string& path);

// The path a write to `path` lands on: `path` itself, or the end of the
// chain of symbolic links starting there, whether or not that end exists.
// False, with errno set, for a chain that does not end (ELOOP) or cannot be
// read.
bool FollowLinks(const std::string& path, std::string& target);

// Moves the file at `path` (after symbolic links) to a free name beside it:
// `path` + `suffix`, else that + "-2", "-3" and so on. Never replaces a file.
// True with the new name in `keptAs`; false, with errno set, when it stays
// where it was.
bool MoveAside(const std::string& path, const std::string& suffix, std::string& keptAs);

// Creates a new, empty file (mode 0600; on Windows marked hidden and
// temporary) beside `target` under a hidden temporary name,
// ".<name>.tmp-<pid>-<serial>", meant to be moved over `target` once it is
// whole. Returns its descriptor (on Windows the C runtime's), open for
// writing, with the name in `temp`; -1 with errno set when it cannot.
int CreateTemporaryBeside(const std::string& target, std::string& temp);

// Flushes the list of names in `folder` to the disk, so that a rename in it
// survives a crash; best effort.
void SyncFolder(const std::string& folder);

// Moves `from` over `to`, as rename(2) does; true on success.
using RenameFunction = std::function<bool(const std::string& from, const std::string& to)>;

// Moves the file `from` over the file `to`, replacing it in one step, as
// rename(2) does (also on Windows, where the C library's rename refuses an
// existing `to`); true on success.
bool RenameOver(const std::string& from, const std::string& to);

// Replaces the file at `path` by one holding exactly `contents`, so that the
// path names either the whole old file or the whole new one at every moment,
// also across a crash or a full disk: the new file is written beside the old
// one under a hidden temporary name, flushed to the disk, moved over the old
// one with `rename`, and the folder is flushed. A symbolic link at `path` is
// followed and its target written, also when the target does not exist yet.
// The new file takes the old one's permission bits (0600 when there was
// none). Something at the target that is not a plain file (a folder, a
// device, a FIFO, a socket) is never replaced: the result is false. Temporary files that earlier saves of the same file left behind
// when their process died are removed; those of saves still running are
// not. On failure the temporary file is removed, the old file is untouched,
// `error` (if given) says why and the result is false.
bool ReplaceFileAtomically(const std::string& path, const std::string& contents, const RenameFunction& rename,
                           std::string* error = nullptr);
