// Running a shell command from a test and collecting what it prints.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>

// Runs `command` with the shell; returns its exit status (-1 when it did
// not exit, or could not be run) and its standard output.
inline std::pair<int, std::string> RunShell(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string out;
  char chunk[512];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
