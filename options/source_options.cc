/*
 * Recognises and applies the command-line settings for the source and the scan from one table,
 * whose rows pair an option's help text with a function that checks and stores its value. Lookup,
 * application and usage text all read that table, so a new row reaches all three. Whether a value
 * is present is checked against the row before the row's function runs. That function then judges
 * the content, writes into the caller's options and reports a refusal through the optional error
 * string.
 */
#include "options/source_options.h"

#include <charconv>
#include <vector>

#include "media/image_format.h"
#include "options/option_table.h"

namespace {

// Both limits keep the parsed numbers inside the 16-bit range that ParseGeometry casts them to.
constexpr unsigned kMaxCylinders = 255;
constexpr unsigned kMaxSectorsPerTrack = 255;

// The number must use up the whole text: for "9x" from_chars stops before `end` and the text is
// refused. `out` can change even when the result is false, as 256 against a limit of 255 is stored
// first and range-checked after.
bool ParseUnsigned(const std::string& text, unsigned low, unsigned high, unsigned& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty() && text[0] != '+' && out >= low && out <= high;
}

// Says why in `*error` (when given) and returns false.
bool Fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return false;
}

// Serves both the help text and the error for --format, so the two list the same names. The
// separator goes in front of each name but the first.
std::string FormatNames() {
  std::string names;
  for (const ImageFormat& format : ImageFormats()) names += (names.empty() ? "" : ", ") + std::string(format.name);
  return names;
}

}  // namespace

std::optional<DiskGeometry> ParseGeometry(const std::string& text) {
  const std::size_t first = text.find('/');
  // A text without a slash carries npos on, so the one test below covers a missing first slash as
  // well as a missing second.
  const std::size_t second = first == std::string::npos ? first : text.find('/', first + 1);
  if (second == std::string::npos) return std::nullopt;
  unsigned cylinders = 0, heads = 0, sectors = 0;
  // Only the first two slashes split the text. In "80/2/9/512" the last field is "9/512", which
  // ParseUnsigned refuses, and "80//9" fails on its empty middle field.
  if (!ParseUnsigned(text.substr(0, first), 1, kMaxCylinders, cylinders) ||
      !ParseUnsigned(text.substr(first + 1, second - first - 1), 1, 2, heads) ||
      !ParseUnsigned(text.substr(second + 1), 1, kMaxSectorsPerTrack, sectors)) {
    return std::nullopt;
  }
  // The order here is heads, cylinders, sectors, not that of the text: "80/2/9" becomes {2, 80, 9,
  // 512}.
  return DiskGeometry{static_cast<std::uint16_t>(heads), static_cast<std::uint16_t>(cylinders),
                      static_cast<std::uint16_t>(sectors), kHighDensity1440.BytesPerSector};
}

namespace {

// Shared by the two mapfile options; `name` only shapes the message. An option given as
// "--mapfile=" does have a value, though an empty one, so it gets past ApplySourceOption and is
// caught here. `field` keeps its old content on a refusal.
bool SetMapfile(const char* name, const std::string& value, std::string& field, std::string* error) {
  if (value.empty()) return Fail(error, std::string(name) + " needs a file name");
  if (value == "-") {
    return Fail(error, std::string(name) + " needs a file name; '-' (a standard stream) cannot be used for a mapfile");
  }
  field = value;
  return true;
}

// The source options, in the order --help lists them.
const std::vector<Option<SourceOptions>>& SourceOptionTable() {
  // Built on the first call, which is when FormatNames runs for the help text. The static lifetime
  // keeps the row pointers that FindOption returns valid. The lambdas must stay free of captures
  // to convert to the plain function pointer in Option.
  static const std::vector<Option<SourceOptions>> kRows = {
      {"--mapfile", "FILE", "GNU ddrescue mapfile of the source: sectors it marks bad fail to read",
       [](const std::string& v, SourceOptions& o, std::string* error) {
         return SetMapfile("--mapfile", v, o.drive.mapfile, error);
       }},
      {"--format", "FORMAT",
       "read the source as this kind of image (" + FormatNames() +
           ");\n"
           "by default it is recognised by its content",
       [](const std::string& v, SourceOptions& o, std::string* error) {
         if (FindImageFormat(v) == nullptr) return Fail(error, "--format takes one of " + FormatNames());
         o.drive.format = v;
         return true;
       }},
      {"--geometry", "C/H/S",
       "layout of a raw image: cylinders/heads/sectors per track (e.g.\n"
       "80/2/9); by default it follows from the image's size",
       [](const std::string& v, SourceOptions& o, std::string* error) {
         // Assigned before it is checked, so a refused value leaves the geometry empty, not at an
         // earlier setting.
         o.drive.media.geometry = ParseGeometry(v);
         return o.drive.media.geometry.has_value() ||
                Fail(error,
                     "--geometry takes CYLINDERS/HEADS/SECTORS, such as 80/2/9 (heads 1 or 2, the others 1 to 255)");
       }},
      {"--damaged-sectors", "skip|keep",
       "keep: filter the data of sectors that failed their CRC (skip:\n"
       "they fail to read, the default)",
       [](const std::string& v, SourceOptions& o, std::string* error) {
         if (v != "skip" && v != "keep") return Fail(error, "--damaged-sectors takes skip or keep");
         // The drive and the scan each hold this flag and must agree. Assigning the comparison's
         // result lets a later "skip" undo an earlier "keep".
         o.scan.keepDamaged = o.drive.media.keepDamaged = v == "keep";
         return true;
       }},
      {"--read-every-sector", "", "a sector that fails does not end its track",
       [](const std::string&, SourceOptions& o, std::string*) {
         o.scan.readEverySector = true;
         return true;
       }},
      {"--write-mapfile", "FILE", "write a GNU ddrescue mapfile of the scan to FILE",
       [](const std::string& v, SourceOptions& o, std::string* error) {
         return SetMapfile("--write-mapfile", v, o.scan.writeMapfile, error);
       }},
      {"--encoding", "ENC",
       "read the disk as text in ENC and write UTF-8: cp437, cp850,\n"
       "cp1252, macroman, iso8859-1 or iso8859-15, or auto (each\n"
       "stretch of text in the code page it reads best in), with\n"
       "UTF-16, UTF-8, WordStar, Word and WordPerfect text recognised\n"
       "where they stand; bytes, the default, filters the bytes as\n"
       "they are",
       [](const std::string& v, SourceOptions& o, std::string* error) {
         const auto encoding = TextEncodingByName(v);
         if (!encoding) return Fail(error, "--encoding takes one of " + TextEncodingNames());
         o.scan.encoding = *encoding;
         return true;
       }},
  };
  return kRows;
}

}  // namespace

SourceOptionKind FindSourceOption(const std::string& name) {
  const Option<SourceOptions>* row = FindOption(SourceOptionTable(), name);
  if (row == nullptr) return SourceOptionKind::kNone;
  return row->IsFlag() ? SourceOptionKind::kFlag : SourceOptionKind::kValued;
}

bool ApplySourceOption(const std::string& name, const std::optional<std::string>& value, SourceOptions& o,
                       std::string* error) {
  const Option<SourceOptions>* row = FindOption(SourceOptionTable(), name);
  if (row == nullptr) return Fail(error, "unknown option '" + name + "'");
  // An empty value still counts as a value here, so a flag refuses "" and accepts only nullopt.
  if (row->IsFlag() && value) return Fail(error, name + " takes no value");
  if (!row->IsFlag() && !value) return Fail(error, name + " needs a value (" + name + "=...)");
  // The empty fallback is reached only for a flag, since a valued option without a value has
  // already returned.
  return row->apply(value.value_or(std::string()), o, error);
}

std::string SourceOptionsUsage() { return OptionHelp(SourceOptionTable(), kOptionHelpColumn); }
