/*
 * Lays out one option's help entry by appending label, padding and help lines to the caller's
 * string, so successive calls build up one listing.
 */
#include "options/option_table.h"

namespace {

// The gap the widest name keeps before its help on the same line.
constexpr std::size_t kMinimumGap = 2;
constexpr std::string_view kIndent = "  ";

}  // namespace

void AppendOptionHelp(std::string& text, std::string_view name, std::string_view value, std::string_view help,
                      std::size_t column) {
  std::string label = std::string(kIndent) + std::string(name);
  if (!value.empty()) label += "=" + std::string(value);
  text += label;
  // Tested before the unsigned subtraction below, which would wrap for a long label. A
  // 16-character label still fits at column 18 but not at 17.
  if (label.size() + kMinimumGap > column) {
    text += "\n" + std::string(column, ' ');
  } else {
    text += std::string(column - label.size(), ' ');
  }
  // Empty help still yields its newline.
  for (std::size_t start = 0;;) {
    const std::size_t end = help.find('\n', start);
    text += help.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    text += '\n';
    if (end == std::string_view::npos) break;
    text += std::string(column, ' ');
    start = end + 1;
  }
}
