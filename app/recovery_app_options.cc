#include "app/recovery_app_options.h"

#include "media/ddrescue_mapfile.h"
#include "options/option_table.h"

namespace {

// Where drive A: is read from when no PATH is given, for --help.
#ifdef _WIN32
constexpr const char* kDriveADefault = "device (default: \\\\.\\A:, the system's drive A:);\n";
#else
constexpr const char* kDriveADefault =
    "device (default: /dev/fd0, else the first removable\n"
    "device holding exactly 2,880 sectors of 512 bytes);\n";
#endif

// Says why in `*error` (when given) and returns false.
bool Fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return false;
}

// The value of option `name` at args[i]: after '=' in it, or else the next
// argument (then `i` moves past it).
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value,
               std::string* error) {
  const std::string& arg = args[i];
  if (arg.size() > name.size()) {
    value = arg.substr(name.size() + 1);
    return true;
  }
  if (i + 1 >= args.size()) return Fail(error, "option '" + name + "' needs a value");
  value = args[++i];
  return true;
}

// The option that names drive A:, listed before drive A:'s other options.
const std::vector<Option<AppOptions>>& DriveAOptions() {
  static const std::vector<Option<AppOptions>> kRows = {
      {"--drive-a", "PATH",
       std::string("read drive A: from PATH: a disk image file or a block\n") + kDriveADefault +
           "IMAGE alone does the same",
       [](const std::string& v, AppOptions& o, std::string*) {
         o.source.drive.path = v;
         return true;
       }},
  };
  return kRows;
}

// The options of the program's own behaviour, listed after drive A:'s.
const std::vector<Option<AppOptions>>& ProgramOptions() {
  static const std::vector<Option<AppOptions>> kRows = {
      {"--help", "", "show this help and exit",
       [](const std::string&, AppOptions& o, std::string*) { return o.help = true; }},
      {"--version", "", "show the version and exit",
       [](const std::string&, AppOptions& o, std::string*) { return o.version = true; }},
  };
  return kRows;
}

// Applies the option at args[i], one of this program's own: true when it is
// one (`handled`), false with `error` when it is used wrongly.
bool ApplyOwnOption(const std::vector<std::string>& args, std::size_t& i, AppOptions& options, std::string* error,
                    bool& handled) {
  // -h: the short form of --help, which --help does not list.
  const std::string arg = args[i] == "-h" ? "--help" : args[i];
  const std::string name = arg.substr(0, arg.find('='));
  const Option<AppOptions>* row = FindOption(DriveAOptions(), name);
  if (row == nullptr) row = FindOption(ProgramOptions(), name);
  handled = row != nullptr;
  if (row == nullptr) return true;
  if (row->IsFlag()) {
    return arg.size() == name.size() ? row->apply(std::string(), options, error)
                                     : Fail(error, name + " takes no value");
  }
  std::string value;
  return TakeValue(args, i, name, value, error) && row->apply(value, options, error);
}

// Applies the option at args[i], one of drive A:'s: true when it is one
// (`handled`), false with `error` when it is used wrongly.
bool ApplyDriveAOption(const std::vector<std::string>& args, std::size_t& i, AppOptions& options,
                       std::string* error, bool& handled) {
  const std::string& arg = args[i];
  const std::size_t eq = arg.find('=');
  const std::string name = arg.substr(0, eq);
  const SourceOptionKind kind = FindSourceOption(name);
  handled = kind != SourceOptionKind::kNone;
  if (!handled) return true;
  options.given.insert(name);
  if (kind == SourceOptionKind::kFlag) {
    return ApplySourceOption(name, eq == std::string::npos ? std::nullopt : std::optional(arg.substr(eq + 1)),
                             options.source, error);
  }
  std::string value;
  return TakeValue(args, i, name, value, error) && ApplySourceOption(name, value, options.source, error);
}

}  // namespace

bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& options, std::string* error) {
  bool imageGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    bool handled = false;
    if (!ApplyOwnOption(args, i, options, error, handled)) return false;
    if (handled) continue;
    if (!ApplyDriveAOption(args, i, options, error, handled)) return false;
    if (handled) continue;
    // One argument that is no option names drive A:'s image, as --drive-a
    // does: a file manager opening an image with the program gives it so.
    const std::string& arg = args[i];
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
         "\n" +
         OptionHelp(DriveAOptions(), kOptionHelpColumn) + SourceOptionsUsage() +
         OptionHelp(ProgramOptions(), kOptionHelpColumn) +
         "Options take their value after '=' or as the next argument.\n";
}

bool CheckDriveAOptions(const AppOptions& options, std::string* error, std::string* warning) {
  const DriveAConfig& drive = options.source.drive;
  if (!drive.path.empty()) return OpenDriveA(error, warning) != nullptr;  // the mapfile with it
  if (!drive.mapfile.empty()) return DdrescueMapfile::Load(drive.mapfile, error).has_value();
  return true;
}
