/*
 * Builds the summary from a first line, chosen by whether the scan stopped early, and four counter
 * lines.
 */
#include "recovery/scan_result.h"

#include <cstdio>

std::string FormatScanSummary(const ScanCounts& counts, const std::optional<TrackAddress>& stoppedAt) {
  char text[256];
  std::string summary = "Finished scanning disk. Results:";
  if (stoppedAt) {
    std::snprintf(text, sizeof text, "Scan stopped at cylinder %d, head %d.", stoppedAt->cylinder, stoppedAt->head);
    // Copied out before the next snprintf reuses `text`.
    summary = text;
  }
  // Even four 11-character counts fit in the 256 bytes, so nothing is cut.
  std::snprintf(text, sizeof text,
                "\r\n%d bytes recovered\r\n%d words recovered\r\n%d spaces recovered\r\n%d words ignored",
                static_cast<int>(counts.bytes), static_cast<int>(counts.words), static_cast<int>(counts.spaces),
                static_cast<int>(counts.ignored));
  return summary + text;
}
