#include "platform/system/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

UINT g_consoleOutputPage = 0;

// Whether the standard stream `which` (STD_OUTPUT_HANDLE, ...) leads anywhere.
bool Leads(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void RestoreConsolePage() {
  if (g_consoleOutputPage != 0) ::SetConsoleOutputCP(g_consoleOutputPage);
}

}  // namespace

bool PrepareStandardStreams() {
  // A write to a pipe without a reader fails on Windows anyway; there is no
  // signal to ignore.
  bool outputOpen = true;
  for (int fd = 0; fd <= 2; ++fd) {
    const intptr_t handle = ::_get_osfhandle(fd);
    if (handle != -1 && handle != -2) continue;
    if (fd == 1) outputOpen = false;
    const int null = ::_open("NUL", _O_RDWR | _O_BINARY);
    if (null >= 0 && null != fd) {
      ::_dup2(null, fd);
      ::_close(null);
    }
  }
  const UINT page = ::GetConsoleOutputCP();
  if (page != 0 && page != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    g_consoleOutputPage = page;
    std::atexit(RestoreConsolePage);
  }
  return outputOpen;
}

void UseParentConsole() {
  const bool output = Leads(STD_OUTPUT_HANDLE);
  const bool error = Leads(STD_ERROR_HANDLE);
  if ((output && error) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // Redirected streams stay as they are.
  if (!output) std::freopen("CONOUT$", "w", stdout);
  if (!error) std::freopen("CONOUT$", "w", stderr);
}
