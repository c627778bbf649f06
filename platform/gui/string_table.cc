#include "platform/gui/string_table.h"

#include <fstream>
#include <utility>

#include "platform/gui/dialog_template.h"

namespace {

std::string& StringTableFile() {
  static std::string file;
  return file;
}

}  // namespace

void SetStringTableFile(std::string file) { StringTableFile() = std::move(file); }

std::string LoadResString(UINT id) {
  if (StringTableFile().empty()) return {};
  const std::string path = ResourcePath(StringTableFile());
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    try {
      if (std::stoul(line.substr(0, space)) == id) return line.substr(space + 1);
    } catch (const std::exception&) {
      continue;
    }
  }
  return {};
}
