// How the disk's bytes are read: as bytes (the classic filter, the default),
// as text in one of the code pages, or as text in the code page each stretch
// of it reads best in (auto); with the encodings found beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_pages.h"

struct TextEncoding {
  std::optional<CodePage> codePage;  // the code page of all 8-bit text; none: bytes, or auto
  bool automatic = false;            // auto: each stretch's code page is found from its bytes

  static TextEncoding Bytes() { return {}; }
  static TextEncoding Page(CodePage page) { return {page, false}; }
  static TextEncoding Auto() { return {std::nullopt, true}; }
  bool IsBytes() const { return !codePage && !automatic; }
  bool operator==(const TextEncoding&) const = default;
};

// Every encoding, in the order they are offered: bytes, each code page, auto.
std::vector<TextEncoding> AllTextEncodings();
// A name of AllTextEncodings ("bytes", a code page's, "auto"); nullopt for
// anything else.
std::optional<TextEncoding> TextEncodingByName(std::string_view name);
std::string TextEncodingName(TextEncoding encoding);
// The names, for messages: "bytes, cp437, cp850, cp1252, macroman, iso8859-1, iso8859-15, auto".
std::string TextEncodingNames();
