#include "recovery/text_encoding.h"

namespace {
constexpr std::string_view kBytes = "bytes";
}

std::optional<TextEncoding> TextEncodingByName(std::string_view name) {
  if (name == kBytes) return TextEncoding{};
  if (const auto page = CodePageByName(name)) return TextEncoding{page};
  return std::nullopt;
}

std::string TextEncodingName(TextEncoding encoding) {
  return std::string(encoding.codePage ? CodePageName(*encoding.codePage) : kBytes);
}

std::string TextEncodingNames() {
  std::string names(kBytes);
  for (CodePage page : kAllCodePages) names += ", " + std::string(CodePageName(page));
  return names;
}
