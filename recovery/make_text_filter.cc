/*
 * Picks the filter class from the encoding; only the encoded filter is given the code page, as
 * WordFilter takes none.
 */
#include "recovery/make_text_filter.h"

#include "recovery/encoded_text_filter.h"
#include "recovery/word_filter.h"

std::unique_ptr<TextFilter> MakeTextFilter(TextEncoding encoding, const RecoverySettings& settings,
                                           OutputSink& output) {
  if (encoding.IsBytes()) return std::make_unique<WordFilter>(settings, output);
  return std::make_unique<EncodedTextFilter>(settings, encoding.codePage, output);
}
