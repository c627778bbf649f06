#include "platform/system/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

bool PrepareStandardStreams() {
  std::signal(SIGPIPE, SIG_IGN);  // a reader gone is a failed write (EPIPE), told apart by the caller
  bool outputOpen = true;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) outputOpen = false;
    ::open("/dev/null", O_RDWR);  // takes the lowest free number: this one
  }
  return outputOpen;
}

void UseParentConsole() {}
