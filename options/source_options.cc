#include "options/source_options.h"

#include <charconv>

#include "media/image_format.h"

namespace {

constexpr unsigned kMaxCylinders = 255;
constexpr unsigned kMaxSectorsPerTrack = 255;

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

std::string FormatNames() {
  std::string names;
  for (const ImageFormat& format : ImageFormats()) names += (names.empty() ? "" : ", ") + std::string(format.name);
  return names;
}

}  // namespace

std::optional<DiskGeometry> ParseGeometry(const std::string& text) {
  const std::size_t first = text.find('/');
  const std::size_t second = first == std::string::npos ? first : text.find('/', first + 1);
  if (second == std::string::npos) return std::nullopt;
  unsigned cylinders = 0, heads = 0, sectors = 0;
  if (!ParseUnsigned(text.substr(0, first), 1, kMaxCylinders, cylinders) ||
      !ParseUnsigned(text.substr(first + 1, second - first - 1), 1, 2, heads) ||
      !ParseUnsigned(text.substr(second + 1), 1, kMaxSectorsPerTrack, sectors)) {
    return std::nullopt;
  }
  return DiskGeometry{static_cast<std::uint16_t>(heads), static_cast<std::uint16_t>(cylinders),
                      static_cast<std::uint16_t>(sectors), kHighDensity1440.BytesPerSector};
}

SourceOptionKind FindSourceOption(const std::string& name) {
  if (name == "--read-every-sector") return SourceOptionKind::kFlag;
  if (name == "--mapfile" || name == "--format" || name == "--geometry" || name == "--damaged-sectors" ||
      name == "--write-mapfile" || name == "--encoding") {
    return SourceOptionKind::kValued;
  }
  return SourceOptionKind::kNone;
}

bool ApplySourceOption(const std::string& name, const std::optional<std::string>& value, SourceOptions& o,
                       std::string* error) {
  const SourceOptionKind kind = FindSourceOption(name);
  if (kind == SourceOptionKind::kFlag) {
    if (value) return Fail(error, name + " takes no value");
    o.scan.readEverySector = true;
    return true;
  }
  if (!value) return Fail(error, name + " needs a value (" + name + "=...)");
  if (name == "--mapfile" || name == "--write-mapfile") {
    if (value->empty()) return Fail(error, name + " needs a file name");
    if (*value == "-") {
      return Fail(error, name + " needs a file name; '-' (a standard stream) cannot be used for a mapfile");
    }
    (name == "--mapfile" ? o.drive.mapfile : o.scan.writeMapfile) = *value;
  } else if (name == "--format") {
    if (FindImageFormat(*value) == nullptr) return Fail(error, "--format takes one of " + FormatNames());
    o.drive.format = *value;
  } else if (name == "--geometry") {
    o.drive.media.geometry = ParseGeometry(*value);
    if (!o.drive.media.geometry) {
      return Fail(error, "--geometry takes CYLINDERS/HEADS/SECTORS, such as 80/2/9 (heads 1 or 2, the others 1 to 255)");
    }
  } else if (name == "--encoding") {
    const auto encoding = TextEncodingByName(*value);
    if (!encoding) return Fail(error, "--encoding takes one of " + TextEncodingNames());
    o.scan.encoding = *encoding;
  } else if (name == "--damaged-sectors") {
    if (*value != "skip" && *value != "keep") return Fail(error, "--damaged-sectors takes skip or keep");
    o.scan.keepDamaged = o.drive.media.keepDamaged = *value == "keep";
  } else {
    return Fail(error, "unknown option '" + name + "'");
  }
  return true;
}

std::string SourceOptionsUsage() {
  return "  --mapfile=FILE        GNU ddrescue mapfile of the source: sectors it marks bad fail to read\n"
         "  --format=FORMAT       read the source as this kind of image (" +
         FormatNames() +
         ");\n"
         "                        by default it is recognised by its content\n"
         "  --geometry=C/H/S      layout of a raw image: cylinders/heads/sectors per track (e.g.\n"
         "                        80/2/9); by default it follows from the image's size\n"
         "  --damaged-sectors=skip|keep\n"
         "                        keep: filter the data of sectors that failed their CRC (skip:\n"
         "                        they fail to read, the default)\n"
         "  --read-every-sector   a sector that fails does not end its track\n"
         "  --write-mapfile=FILE  write a GNU ddrescue mapfile of the scan to FILE\n"
         "  --encoding=ENC        read the disk as text in ENC and write UTF-8: cp437, cp850,\n"
         "                        cp1252, macroman, iso8859-1 or iso8859-15, or auto (each\n"
         "                        stretch of text in the code page it reads best in), with\n"
         "                        UTF-16, UTF-8, WordStar, Word and WordPerfect text recognised\n"
         "                        where they stand; bytes, the default, filters the bytes as\n"
         "                        they are\n";
}
