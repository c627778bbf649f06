// The process's environment: its variables, set from inside the program,
// and the name it was started by.
#pragma once

#include <optional>
#include <string>

// Sets the variable `name` to `value`, or removes it when `value` is
// nullopt. False when the system refuses.
bool SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value);

// The name of this program's file, without its folder (and on Windows
// without ".exe"), as messages to standard error begin: "scrivlet-cli".
std::string ProgramName();
