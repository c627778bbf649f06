/*
 * Changes variables through the C runtime and cuts the program's name out of its module path.
 */
#include "platform/system/environment.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "platform/system/win32_text.h"

bool SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable: Windows keeps no empty ones.
  return ::_putenv_s(name.c_str(), value ? value->c_str() : "") == 0;
}

std::string ProgramName() {
  wchar_t module[MAX_PATH] = {};
  std::wstring name(module, ::GetModuleFileNameW(nullptr, module, MAX_PATH));
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
  // kept.
  name = name.substr(name.find_last_of(L"\\/") + 1);
  if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".exe") == 0) name.resize(name.size() - 4);
  return Utf8FromWide(name);
}
