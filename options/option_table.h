// Command-line options as tables. Each row names an option, the value it
// takes, what --help says of it and how it is applied; a front end parses
// its arguments and prints its --help from the same rows, so that no option
// is taken without being listed nor listed without being taken.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Where --help starts the descriptions of drive A:'s options, and of the
// front ends' own options listed with them.
inline constexpr std::size_t kOptionHelpColumn = 24;

template <typename Target>
struct Option {
  std::string_view name;   // "--mapfile"
  std::string_view value;  // the value as --help shows it ("FILE"); empty: a flag, which takes none
  std::string help;        // what --help says of it: one or more lines, '\n' between them
  // Applies the option, with its value (empty for a flag), to `target`.
  // False with `error` for a bad value.
  bool (*apply)(const std::string& value, Target& target, std::string* error);

  bool IsFlag() const { return value.empty(); }
};

// The row of `rows` named `name`, or nullptr.
template <typename Target>
const Option<Target>* FindOption(const std::vector<Option<Target>>& rows, std::string_view name) {
  for (const Option<Target>& row : rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Appends one option's --help lines to `text`: two spaces and "--name=VALUE"
// (or "--name" for a flag), padded to `column`, then the help's first line;
// its other lines start at `column`. A name that leaves less than two spaces
// before `column` stands on its own line. Every line ends with a newline.
void AppendOptionHelp(std::string& text, std::string_view name, std::string_view value, std::string_view help,
                      std::size_t column);

// The --help lines of all `rows`, in order, their help starting at `column`.
template <typename Target>
std::string OptionHelp(const std::vector<Option<Target>>& rows, std::size_t column) {
  std::string text;
  for (const Option<Target>& row : rows) AppendOptionHelp(text, row.name, row.value, row.help, column);
  return text;
}
