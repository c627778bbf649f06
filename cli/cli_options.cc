#include "cli/cli_options.h"

#include "settings/recovery_presets.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

bool ParseSwitch(const std::string& value, std::int32_t& out) {
  if (value == "on") {
    out = 1;
  } else if (value == "off") {
    out = 0;
  } else {
    return false;
  }
  return true;
}

bool ParseNumber(const std::string& value, long low, long high, std::int32_t& out) {
  if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  long n = std::strtol(value.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < low || n > high) return false;
  out = static_cast<std::int32_t>(n);
  return true;
}

// Says why in `*error` (when given) and returns false.
bool Fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool PresetByName(const std::string& name, RecoverySettings& s) {
  static const char* const kNames[kPresetCount] = {"text", "code", "anything"};
  for (int i = 0; i < kPresetCount; ++i) {
    if (name == kNames[i]) {
      s = PresetSettings(i);
      return true;
    }
  }
  return false;
}

bool DecodeByteList(const std::string& text, std::string& bytes, std::string* error) {
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\') {
      bytes += c;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '\\') {
      bytes += '\\';
      ++i;
      continue;
    }
    if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 && HexDigit(text[i + 3]) >= 0) {
      int value = HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]);
      if (value == 0) return Fail(error, "a zero byte cannot be listed");
      bytes += static_cast<char>(value);
      i += 3;
      continue;
    }
    return Fail(error, "malformed escape at \"" + text.substr(i, 4) + "\" (use \\xHH or \\\\)");
  }
  return true;
}

bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& o, std::string* error,
                     ProfileLoader loadProfile) {
  o = CliOptions{};
  std::vector<std::string> positional;
  // Presets and --profile choose the starting point, whatever their place.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a.rfind("--preset=", 0) == 0) {
      if (!PresetByName(a.substr(9), o.settings)) return Fail(error, "--preset takes text, code or anything");
    } else if (a == "--profile") {
      std::string refusal;
      if (!loadProfile(o.settings, &refusal)) o.profileRefusal = refusal.empty() ? "it cannot be read" : refusal;
    }
  }
  bool optionsEnded = false;
  for (const std::string& a : args) {
    if (optionsEnded || a.size() < 2 || a.rfind("--", 0) != 0) {
      if (!optionsEnded && a.size() > 1 && a[0] == '-') return Fail(error, "unknown option '" + a + "'");
      positional.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    std::size_t eq = a.find('=');
    std::string name = a.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : a.substr(eq + 1);
    bool hasValue = eq != std::string::npos;
    auto needValue = [&]() { return hasValue || Fail(error, name + " needs a value (" + name + "=...)"); };
    RecoverySettings& s = o.settings;
    const bool isFlag = name == "--profile" || name == "--label-sectors" || name == "--quiet" ||
                        name == "--overwrite" || name == "--help" || name == "--version";
    if (isFlag && hasValue) return Fail(error, name + " takes no value");
    if (name == "--preset" || name == "--profile") {
      // Applied above; only a --preset with no value is left to refuse.
      if (name == "--preset" && !needValue()) return false;
    } else if (name == "--alphabet" || name == "--numeric" || name == "--punctuation") {
      std::int32_t& field = name == "--alphabet" ? s.Alphabet : name == "--numeric" ? s.Numeric : s.Punctuation;
      if (!needValue()) return false;
      if (!ParseSwitch(value, field)) return Fail(error, name + " takes on or off");
    } else if (name == "--ignore" || name == "--more-valid") {
      if (!needValue()) return false;
      std::string bytes;
      std::string why;
      if (!DecodeByteList(value, bytes, &why)) return Fail(error, name + ": " + why);
      (name == "--ignore" ? s.IgnoreChars : s.MoreValid) = bytes;
    } else if (name == "--max-word-length") {
      if (!needValue()) return false;
      if (!ParseNumber(value, 1, 100, s.MaxWordSize)) {
        return Fail(error, "--max-word-length takes a whole number from 1 to 100");
      }
    } else if (name == "--max-dirtiness") {
      if (!needValue()) return false;
      if (!ParseNumber(value, 0, INT_MAX, s.MaxDirtyness)) {
        return Fail(error, "--max-dirtiness takes a whole number, 0 or more");
      }
    } else if (name == "--label-sectors") {
      s.WriteSec = 1;
    } else if (FindSourceOption(name) != SourceOptionKind::kNone) {
      if (!ApplySourceOption(name, hasValue ? std::optional<std::string>(value) : std::nullopt, o.source, error)) {
        return false;
      }
    } else if (name == "--quiet") {
      o.quiet = true;
    } else if (name == "--overwrite") {
      o.overwrite = true;
    } else if (name == "--help") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else {
      return Fail(error, "unknown option '" + a + "'");
    }
  }
  if (o.help || o.version) return true;
  if (positional.size() < 2) return Fail(error, "SOURCE and OUTPUT are required");
  if (positional.size() > 2) return Fail(error, "too many arguments: '" + positional[2] + "' after SOURCE and OUTPUT");
  if (positional[0].empty() || positional[1].empty()) {
    return Fail(error, positional[0].empty() ? "SOURCE is an empty name" : "OUTPUT is an empty name");
  }
  o.source.drive.path = positional[0];
  o.output = positional[1];
  return true;
}

std::string CliUsage() {
  return "Usage: scrivlet-cli [OPTION]... SOURCE OUTPUT\n"
         "Recover the text of a floppy disk SOURCE (an image file or a block\n"
         "device, read as drive A:) into the text file OUTPUT ('-': standard output).\n"
         "\n"
         "Settings start from the \"Text (Low Tolerance)\" preset:\n"
         "  --preset=text|code|anything  start from a preset instead\n"
         "  --profile                     start from the desktop program's saved settings\n"
         "  --alphabet=on|off             letters (and @) are text\n"
         "  --numeric=on|off              digits are text\n"
         "  --punctuation=on|off          ASCII punctuation is text and counts as dirt\n"
         "  --ignore=BYTES                bytes never taken as text\n"
         "  --more-valid=BYTES            bytes always taken as text (unless ignored)\n"
         "                                BYTES may use \\xHH escapes and \\\\ for a backslash\n"
         "  --max-word-length=N           longest word written, 1 to 100\n"
         "  --max-dirtiness=N             most punctuation bytes in a written word, 0 or more\n"
         "  --label-sectors               mark the output with sector positions\n"
         "\n"
         "Reading SOURCE:\n" +
         SourceOptionsUsage() +
         "\n"
         "  --overwrite           replace OUTPUT even when it holds something other than\n"
         "                        text recovered before (such as a disk image)\n"
         "  --quiet               no progress bar\n"
         "  --help                show this help and exit\n"
         "  --version             show the version and exit\n"
         "\n"
         "Prints the summary on standard output (on standard error when the text goes\n"
         "there: OUTPUT '-', /dev/stdout or the file standard output is sent to).\n"
         "OUTPUT is never the disk being read, nor a mapfile. Ctrl+C, SIGTERM or SIGHUP\n"
         "stop the scan after the sector being read and keep what was recovered so\n"
         "far; a second one ends the program at once. A program reading the text that\n"
         "stops reading it (| head) ends the scan quietly, with status 141.\n"
         "A stopped scan's summary says where it stopped (\"Scan stopped at cylinder\n"
         "40, head 0.\") in place of its first line.\n"
         "Exit status: 0 done, 1 bad usage, 2 SOURCE cannot be opened, 3 OUTPUT (or the\n"
         "--write-mapfile file) cannot or may not be written, 4 no saved settings for\n"
         "--profile or they cannot be read, 5 the scan could not be started, 6 not\n"
         "enough memory for the scan, 128+N stopped by signal N (129 SIGHUP, 130\n"
         "Ctrl+C, 143 SIGTERM, 141 SIGPIPE: the reader of the text closed it).\n";
}
