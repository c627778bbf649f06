// Whether a file can be written at a path, asked before anything is written.
#pragma once

#include <string>

// Whether a file at `path` could be created (or, when it exists, opened)
// and written: its folder exists and takes new files, the name is not too
// long, an existing plain file may be written, and the file system has
// room left. Nothing that exists changes: a file of that name that did not
// exist is created and removed again to find out. False with one sentence
// for the user in `error`, naming the file.
bool CheckFileWritable(const std::string& path, std::string* error);
