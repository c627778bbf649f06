/*
 * Sets, overwrites or removes a variable through the C library, which also supplies the program's
 * short name.
 */
#include "platform/system/environment.h"

#include <errno.h>

#include <cstdlib>

bool SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  return (value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str())) == 0;
}

std::string ProgramName() { return program_invocation_short_name; }
