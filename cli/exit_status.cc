#include "cli/exit_status.h"

#include <csignal>

#include "cli/stop_signals.h"

namespace {

// SIGPIPE, which ends other tools whose reader went away. Windows has no such
// signal; there the status is the POSIX systems' all the same.
#ifdef SIGPIPE
constexpr int kBrokenPipeSignal = SIGPIPE;
#else
constexpr int kBrokenPipeSignal = 13;
#endif

}  // namespace

int ExitStatusForScan(const ScanResult& result, int stopSignal) {
  switch (result.end) {
    case ScanEnd::kSourceFailed: return kExitSource;
    case ScanEnd::kNoMemory: return kExitNoMemory;
    case ScanEnd::kOutputRefused:
    case ScanEnd::kOutputFailed: return kExitOutput;
    case ScanEnd::kFinished:
    case ScanEnd::kStopped:
    case ScanEnd::kReaderGone: break;
  }
  if (!result.mapfileMessage.empty()) return kExitOutput;
  if (result.end == ScanEnd::kReaderGone) return ExitStatusForSignal(kBrokenPipeSignal);
  if (result.end == ScanEnd::kStopped && stopSignal != 0) return ExitStatusForSignal(stopSignal);
  return kExitDone;
}
