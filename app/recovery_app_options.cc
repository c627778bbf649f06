#include "app/recovery_app_options.h"

#include "media/ddrescue_mapfile.h"

namespace {

// Says why in `*error` (when given) and returns false.
bool Fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return false;
}

// Matches "--name VALUE" and "--name=VALUE"; advances `i` past what it used.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value,
               std::string* error, bool& matched) {
  const std::string& arg = args[i];
  matched = false;
  if (arg == name) {
    matched = true;
    if (i + 1 >= args.size()) return Fail(error, "option '" + name + "' needs a value");
    value = args[++i];
    return true;
  }
  if (arg.rfind(name + "=", 0) == 0) {
    matched = true;
    value = arg.substr(name.size() + 1);
    return true;
  }
  return true;
}

}  // namespace

bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& options, std::string* error) {
  bool imageGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    bool matched = false;
    if (!TakeValue(args, i, "--drive-a", options.source.drive.path, error, matched)) return false;
    if (matched) continue;
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (FindSourceOption(name) != SourceOptionKind::kNone) options.given.insert(name);
    switch (FindSourceOption(name)) {
      case SourceOptionKind::kFlag:
        if (!ApplySourceOption(name, eq == std::string::npos ? std::nullopt : std::optional(arg.substr(eq + 1)),
                               options.source, error)) {
          return false;
        }
        continue;
      case SourceOptionKind::kValued: {
        std::string value;
        if (!TakeValue(args, i, name, value, error, matched)) return false;
        if (!ApplySourceOption(name, value, options.source, error)) return false;
        continue;
      }
      case SourceOptionKind::kNone:
        break;
    }
    // One argument that is no option names drive A:'s image, as --drive-a
    // does: a file manager opening an image with the program gives it so.
    if (arg.rfind("-", 0) != 0 && !imageGiven && options.source.drive.path.empty()) {
      options.source.drive.path = arg;
      imageGiven = true;
      continue;
    }
    return Fail(error, arg.rfind("-", 0) == 0 ? "unknown option '" + arg + "'" : "unexpected argument '" + arg + "'");
  }
  return true;
}

std::string AppUsage() {
  return "Usage: scrivlet [--drive-a PATH | IMAGE] [OPTION]...\n"
         "Recovers the text of a damaged floppy disk in drive A:, sector by sector,\n"
         "into a text file of your choice.\n"
         "\n"
         "  --drive-a=PATH        read drive A: from PATH: a disk image file or a block\n"
         "                        device (default: /dev/fd0, else the first removable\n"
         "                        device holding exactly 2,880 sectors of 512 bytes);\n"
         "                        IMAGE alone does the same\n" +
         SourceOptionsUsage() +
         "  --help                show this help and exit\n"
         "  --version             show the version and exit\n"
         "Options take their value after '=' or as the next argument.\n";
}

bool CheckDriveAOptions(const AppOptions& options, std::string* error, std::string* warning) {
  const DriveAConfig& drive = options.source.drive;
  if (!drive.path.empty()) return OpenDriveA(error, warning) != nullptr;  // the mapfile with it
  if (!drive.mapfile.empty()) return DdrescueMapfile::Load(drive.mapfile, error).has_value();
  return true;
}
