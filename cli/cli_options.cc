/*
 * Reads the arguments in two passes. ApplyStartingPoint first settles the preset or profile, then
 * ParseCliOptions goes through them again, laying the other options over those settings and
 * gathering the operands that TakeOperands checks last. Each table row joins a name and its help
 * text to the function that stores its value, so parsing and --help draw on the same rows. A name
 * in neither table is tried as a source option.
 */
#include "cli/cli_options.h"

#include "options/option_table.h"
#include "settings/recovery_presets.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

namespace {

// Takes exactly "on" or "off", in lower case; on anything else `out` keeps its value.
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

// Both bounds are inclusive, and `out` changes only on success. The digits-only test comes first
// because strtol by itself would take leading blanks and a sign, so "+5", " 5" and "-1" are
// refused here.
bool ParseNumber(const std::string& value, long low, long high, std::int32_t& out) {
  if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtol reports overflow through errno but never clears it, so an error left by an earlier call
  // would make a good number look bad.
  errno = 0;
  char* end = nullptr;
  long n = std::strtol(value.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < low || n > high) return false;
  // Nothing is lost in the cast as long as callers keep `high` within INT_MAX, as both do.
  out = static_cast<std::int32_t>(n);
  return true;
}

// Says why in `*error` (when given) and returns false.
bool Fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return false;
}

// The value of a hex digit in either case, or -1, which lets callers test for a digit with >= 0.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool PresetByName(const std::string& name, RecoverySettings& s) {
  // The position of a name is the index given to PresetSettings, so this order must follow the
  // preset table.
  static const char* const kNames[kPresetCount] = {"text", "code", "anything"};
  for (int i = 0; i < kPresetCount; ++i) {
    if (name == kNames[i]) {
      s = PresetSettings(i);
      return true;
    }
  }
  return false;
}

// Works from left to right. After a failure `bytes` holds what was decoded before the bad escape,
// which is why SetByteList decodes into a string of its own.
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
      // Steps over the second backslash so that it cannot begin an escape: two backslashes
      // followed by x41 give a backslash and the three characters x41, not the letter A.
      ++i;
      continue;
    }
    // Both digits must be there: \x4 at the end of the text fails the length test and falls
    // through to the refusal below. That test also keeps the later indexes inside the string.
    if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 && HexDigit(text[i + 3]) >= 0) {
      // For \xE9 this is 14 * 16 + 9 = 233.
      int value = HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]);
      if (value == 0) return Fail(error, "a zero byte cannot be listed");
      bytes += static_cast<char>(value);
      // Three here and one from the loop step over the four characters of the escape.
      i += 3;
      continue;
    }
    return Fail(error, "malformed escape at \"" + text.substr(i, 4) + "\" (use \\xHH or \\\\)");
  }
  return true;
}

namespace {

// --preset and --profile choose the settings the other options change,
// wherever they stand: they are applied before the rest.
bool ApplyStartingPoint(const std::vector<std::string>& args, CliOptions& o, std::string* error,
                        ProfileLoader loadProfile) {
  // Each --preset assigns the settings whole, so the last of several wins.
  for (const std::string& a : args) {
    // What follows "--" is a file name, even if it reads --profile.
    if (a == "--") break;
    if (a.rfind("--preset=", 0) == 0) {
      // 9 is the length of "--preset=". A bare --preset does not match here; the second pass
      // refuses it for want of a value.
      if (!PresetByName(a.substr(9), o.settings)) return Fail(error, "--preset takes text, code or anything");
    } else if (a == "--profile") {
      std::string refusal;
      // An unusable profile is not bad usage: parsing goes on and the reason is left for the
      // caller, so --help still works. An empty reason is replaced because an empty profileRefusal
      // means that nothing was refused.
      if (!loadProfile(o.settings, &refusal)) o.profileRefusal = refusal.empty() ? "it cannot be read" : refusal;
    }
  }
  return true;
}

// Fail runs only when ParseSwitch refuses, and its false becomes the result.
bool SetSwitch(const char* name, const std::string& value, std::int32_t& field, std::string* error) {
  return ParseSwitch(value, field) || Fail(error, std::string(name) + " takes on or off");
}

// The field is assigned only after the whole value has decoded, and a repeated option replaces the
// earlier list instead of adding to it.
bool SetByteList(const char* name, const std::string& value, std::string& field, std::string* error) {
  std::string bytes;
  std::string why;
  if (!DecodeByteList(value, bytes, &why)) return Fail(error, std::string(name) + ": " + why);
  field = bytes;
  return true;
}

// Does nothing, since the first pass has done the work. The rows that use it keep the two options
// known to the second pass, which still checks whether a value belongs there.
bool Applied(const std::string&, CliOptions&, std::string*) { return true; }

// The options that set the recovery settings, in the order --help lists them.
const std::vector<Option<CliOptions>>& SettingOptions() {
  static const std::vector<Option<CliOptions>> kRows = {
      {"--preset", "text|code|anything", "start from a preset instead", Applied},  // see ApplyStartingPoint
      {"--profile", "", "start from the desktop program's saved settings", Applied},
      {"--alphabet", "on|off", "letters (and @) are text",
       [](const std::string& v, CliOptions& o, std::string* e) {
         return SetSwitch("--alphabet", v, o.settings.Alphabet, e);
       }},
      {"--numeric", "on|off", "digits are text",
       [](const std::string& v, CliOptions& o, std::string* e) {
         return SetSwitch("--numeric", v, o.settings.Numeric, e);
       }},
      {"--punctuation", "on|off", "ASCII punctuation is text and counts as dirt",
       [](const std::string& v, CliOptions& o, std::string* e) {
         return SetSwitch("--punctuation", v, o.settings.Punctuation, e);
       }},
      {"--ignore", "BYTES", "bytes never taken as text",
       [](const std::string& v, CliOptions& o, std::string* e) {
         return SetByteList("--ignore", v, o.settings.IgnoreChars, e);
       }},
      {"--more-valid", "BYTES",
       "bytes always taken as text (unless ignored)\n"
       "BYTES may use \\xHH escapes and \\\\ for a backslash",
       [](const std::string& v, CliOptions& o, std::string* e) {
         return SetByteList("--more-valid", v, o.settings.MoreValid, e);
       }},
      {"--max-word-length", "N", "longest word written, 1 to 100",
       [](const std::string& v, CliOptions& o, std::string* e) {
         return ParseNumber(v, 1, 100, o.settings.MaxWordSize) ||
                Fail(e, "--max-word-length takes a whole number from 1 to 100");
       }},
      {"--max-dirtiness", "N", "most punctuation bytes in a written word, 0 or more",
       [](const std::string& v, CliOptions& o, std::string* e) {
         return ParseNumber(v, 0, INT_MAX, o.settings.MaxDirtyness) ||
                Fail(e, "--max-dirtiness takes a whole number, 0 or more");
       }},
      {"--label-sectors", "", "mark the output with sector positions",
       [](const std::string&, CliOptions& o, std::string*) {
         // A flag has no "off" form, so this row cannot remove labels that a profile switched on.
         o.settings.WriteSec = 1;
         return true;
       }},
  };
  return kRows;
}
// Where --help starts the descriptions of the setting options.
constexpr std::size_t kSettingHelpColumn = 32;

// The options of the program's own behaviour, in the order --help lists them.
const std::vector<Option<CliOptions>>& ProgramOptions() {
  // In these rows the assignment is also the return value, so setting the field reports success.
  static const std::vector<Option<CliOptions>> kRows = {
      {"--overwrite", "",
       "replace OUTPUT even when it holds something other than\n"
       "text recovered before (such as a disk image)",
       [](const std::string&, CliOptions& o, std::string*) { return o.overwrite = true; }},
      {"--quiet", "", "no progress bar",
       [](const std::string&, CliOptions& o, std::string*) { return o.quiet = true; }},
      {"--help", "", "show this help and exit",
       [](const std::string&, CliOptions& o, std::string*) { return o.help = true; }},
      {"--version", "", "show the version and exit",
       [](const std::string&, CliOptions& o, std::string*) { return o.version = true; }},
  };
  return kRows;
}

// Applies one argument that starts with '-': "--name" or "--name=value",
// an option of the tables above or of drive A:'s source.
bool ApplyOptionArgument(const std::string& a, CliOptions& o, std::string* error) {
  // Short options such as -x end here. Neither "-" nor the first "--" reaches this function.
  if (a.rfind("--", 0) != 0) return Fail(error, "unknown option '" + a + "'");
  // Only the first '=' divides, so a value may contain more of them: --mapfile=a=b has the value
  // "a=b".
  const std::size_t eq = a.find('=');
  const std::string name = a.substr(0, eq);
  // Keeps "no value" apart from "empty value": --ignore= is a valid empty list, while --ignore
  // alone is refused, and --quiet= is refused although --quiet is fine.
  const std::optional<std::string> value =
      eq == std::string::npos ? std::nullopt : std::optional<std::string>(a.substr(eq + 1));
  const Option<CliOptions>* row = FindOption(SettingOptions(), name);
  if (row == nullptr) row = FindOption(ProgramOptions(), name);
  if (row == nullptr) {
    if (FindSourceOption(name) != SourceOptionKind::kNone) return ApplySourceOption(name, value, o.source, error);
    return Fail(error, "unknown option '" + a + "'");
  }
  if (row->IsFlag() && value) return Fail(error, name + " takes no value");
  if (!row->IsFlag() && !value) return Fail(error, name + " needs a value (" + name + "=...)");
  // Flags receive an empty string, which their functions ignore.
  return row->apply(value.value_or(std::string()), o, error);
}

// SOURCE and OUTPUT: both given, neither empty, nothing after them.
bool TakeOperands(const std::vector<std::string>& operands, CliOptions& o, std::string* error) {
  if (operands.size() < 2) return Fail(error, "SOURCE and OUTPUT are required");
  if (operands.size() > 2) return Fail(error, "too many arguments: '" + operands[2] + "' after SOURCE and OUTPUT");
  if (operands[0].empty() || operands[1].empty()) {
    return Fail(error, operands[0].empty() ? "SOURCE is an empty name" : "OUTPUT is an empty name");
  }
  o.source.drive.path = operands[0];
  o.output = operands[1];
  return true;
}

}  // namespace

bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& o, std::string* error,
                     ProfileLoader loadProfile) {
  // Nothing carries over from an earlier parse into the same object. After a failure it holds
  // whatever was applied before the bad argument.
  o = CliOptions{};
  if (!ApplyStartingPoint(args, o, error, loadProfile)) return false;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (const std::string& a : args) {
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && a.size() > 1 && a[0] == '-') {
      if (!ApplyOptionArgument(a, o, error)) return false;
    } else {
      // Besides plain names this takes a lone "-", an empty string (refused later by TakeOperands)
      // and everything after the first "--", a second "--" included.
      operands.push_back(a);
    }
  }
  // Tested only after the loop, so a bad option is refused even next to --help. The operands are
  // then neither required nor stored.
  if (o.help || o.version) return true;
  return TakeOperands(operands, o, error);
}

// A new table row appears in this text by itself, but the paragraphs on signals and exit statuses
// are fixed and must be edited when that behaviour changes.
std::string CliUsage() {
  return "Usage: scrivlet-cli [OPTION]... SOURCE OUTPUT\n"
         "Recover the text of a floppy disk SOURCE (an image file or a block\n"
         "device, read as drive A:) into the text file OUTPUT ('-': standard output).\n"
         "\n"
         "Settings start from the \"Text (Low Tolerance)\" preset:\n" +
         OptionHelp(SettingOptions(), kSettingHelpColumn) +
         "\n"
         "Reading SOURCE:\n" +
         SourceOptionsUsage() +
         "\n" +
         OptionHelp(ProgramOptions(), kOptionHelpColumn) +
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
