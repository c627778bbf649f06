/*
 * Maps encodings to their names and back. Lookup by name and the joined list both walk the same
 * ordered list, so an encoding added there reaches both.
 */
#include "recovery/text_encoding.h"

namespace {
constexpr std::string_view kBytes = "bytes";
constexpr std::string_view kAuto = "auto";
}  // namespace

std::vector<TextEncoding> AllTextEncodings() {
  std::vector<TextEncoding> all = {TextEncoding::Bytes()};
  for (CodePage page : kAllCodePages) all.push_back(TextEncoding::Page(page));
  all.push_back(TextEncoding::Auto());
  return all;
}

std::optional<TextEncoding> TextEncodingByName(std::string_view name) {
  for (const TextEncoding& encoding : AllTextEncodings()) {
    // The match is exact, so a different case or a stray space finds nothing.
    if (TextEncodingName(encoding) == name) return encoding;
  }
  return std::nullopt;
}

std::string TextEncodingName(TextEncoding encoding) {
  // The page is tested first: it names the encoding even if automatic is also set.
  if (encoding.codePage) return std::string(CodePageName(*encoding.codePage));
  return std::string(encoding.automatic ? kAuto : kBytes);
}

std::string TextEncodingNames() {
  std::string names;
  for (const TextEncoding& encoding : AllTextEncodings()) names += (names.empty() ? "" : ", ") + TextEncodingName(encoding);
  return names;
}
