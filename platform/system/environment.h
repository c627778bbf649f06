// The process's environment variables, set from inside the program.
#pragma once

#include <optional>
#include <string>

// Sets the variable `name` to `value`, or removes it when `value` is
// nullopt. False when the system refuses.
bool SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value);
