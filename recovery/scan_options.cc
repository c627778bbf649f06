/*
 * Holds one process-wide copy; references already handed out see later changes.
 */
#include "recovery/scan_options.h"

namespace {
ScanOptions g_options;
}  // namespace

void ConfigureScan(const ScanOptions& options) { g_options = options; }

const ScanOptions& ScanConfiguration() { return g_options; }
