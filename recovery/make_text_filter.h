// The filter for one scan, chosen once from the encoding the disk is read in.
#pragma once

#include <memory>

#include "platform/output_sink.h"
#include "recovery/text_encoding.h"
#include "recovery/text_filter.h"
#include "settings/recovery_settings.h"

// WordFilter for bytes, EncodedTextFilter for a code page or auto, writing to
// `output`, which must outlive it.
std::unique_ptr<TextFilter> MakeTextFilter(TextEncoding encoding, const RecoverySettings& settings,
                                           OutputSink& output);
