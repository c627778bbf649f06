// The options a program's --help text lists, for tests that check each one
// is taken as the help shows it.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Every line of `help` that starts "  --" lists an option: its "--name",
// and whether it shows a value ("--name=VALUE"), in the order listed.
inline std::vector<std::pair<std::string, bool>> ListedOptions(const std::string& help) {
  std::vector<std::pair<std::string, bool>> options;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  --", 0) != 0) continue;
    const std::string label = line.substr(2, line.find(' ', 2) - 2);
    options.emplace_back(label.substr(0, label.find('=')), label.find('=') != std::string::npos);
  }
  return options;
}
