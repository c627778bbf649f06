#include "platform/system/environment.h"

#include <cstdlib>

bool SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable: Windows keeps no empty ones.
  return ::_putenv_s(name.c_str(), value ? value->c_str() : "") == 0;
}
