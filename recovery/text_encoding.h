// How the disk's bytes are read: as bytes (the classic filter, the default)
// or as text in one of the code pages, with the encodings found beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/code_pages.h"

struct TextEncoding {
  std::optional<CodePage> codePage;  // none: bytes
  bool operator==(const TextEncoding&) const = default;
};

// "bytes" or a code page's name; nullopt for anything else.
std::optional<TextEncoding> TextEncodingByName(std::string_view name);
std::string TextEncodingName(TextEncoding encoding);
// The names, for messages: "bytes, cp437, cp850, cp1252, macroman, iso8859-1, iso8859-15".
std::string TextEncodingNames();
