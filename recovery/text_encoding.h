// How the disk's bytes are read: as bytes (the classic filter, the default)
// or as text in one of the code pages, with the encodings found beside it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/recovery_settings.h"
#include "platform/code_pages.h"
#include "platform/output_sink.h"
#include "recovery/text_filter.h"

struct TextEncoding {
  std::optional<CodePage> codePage;  // none: bytes
  bool operator==(const TextEncoding&) const = default;
};

// "bytes" or a code page's name; nullopt for anything else.
std::optional<TextEncoding> TextEncodingByName(std::string_view name);
std::string TextEncodingName(TextEncoding encoding);
// The names, for messages: "bytes, cp437, cp850, cp1252, macroman, iso8859-1, iso8859-15".
std::string TextEncodingNames();

// The filter for one scan: WordFilter for bytes, EncodedTextFilter for a
// code page. `output` must outlive it.
std::unique_ptr<TextFilter> MakeTextFilter(TextEncoding encoding, const RecoverySettings& settings,
                                           OutputSink& output);
