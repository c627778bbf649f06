// ScanResult: how one scan of drive A: ended, as the worker hands it to the
// window or console that started it (ScanHost::SetScanResult), and the
// summary text both front ends show for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Why a scan ended. Each front end tells the user in its own way (the
// command-line tool gives each a distinct exit status).
enum class ScanEnd {
  kFinished,       // every track was scanned
  kStopped,        // the host asked the worker to stop before every track was read
  kSourceFailed,   // drive A: could not be opened: nothing was read or written
  kNoMemory,       // the scan's buffers could not be had: nothing was read or written
  kOutputRefused,  // the output or the mapfile to write would overwrite what the
                   // scan reads, or each other: nothing was read or written
  kOutputFailed,   // the output file could not be created, or a write to it failed,
                   // or the mapfile to write cannot be (nothing was read then)
  kReaderGone,     // the output is a pipe whose reader closed it (`| head`): it took
                   // all it wanted, and the read stopped there
};

// One track of the disk.
struct TrackAddress {
  int cylinder = 0;
  int head = 0;
  friend bool operator==(const TrackAddress&, const TrackAddress&) = default;
};

// The word filter's four counters at the end of a scan.
struct ScanCounts {
  std::int32_t bytes = 0;
  std::int32_t words = 0;
  std::int32_t spaces = 0;
  std::int32_t ignored = 0;
};

struct ScanResult {
  ScanEnd end = ScanEnd::kFinished;
  // For every end but kFinished and kStopped: what failed, or what ended
  // the scan, in a sentence or two for the user. Empty otherwise.
  std::string message;
  // True once the output file was opened and the disk read: the counts then
  // tell what the scan found and the output holds (after an output failure,
  // the text of the tracks written whole before it).
  bool diskRead = false;
  // For a read that ended before its last track was read (kStopped, or
  // kOutputFailed or kReaderGone during the read): the first track not read
  // to its end, or whose text did not reach the output.
  // Empty when every track was read or nothing was.
  std::optional<TrackAddress> stoppedAt;
  ScanCounts counts;
  // Sectors whose data came back only with a CRC error and was not used
  // (keeping damaged sectors was off): what keeping them would add.
  std::int32_t damagedSkipped = 0;
  // With a mapfile to write: why it could not be written, whatever `end`
  // says; empty when it was written or none was asked for.
  std::string mapfileMessage;
};

// The summary of a scan, lines separated by CR LF: "Finished scanning disk.
// Results:" for a scan that read every track, "Scan stopped at cylinder C,
// head H." for one that stopped at that track; then "%d bytes
// recovered", "%d words recovered", "%d spaces recovered" and "%d words
// ignored".
std::string FormatScanSummary(const ScanCounts& counts, const std::optional<TrackAddress>& stoppedAt = std::nullopt);
