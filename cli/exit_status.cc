#include "cli/exit_status.h"

#include <csignal>

#include "cli/stop_signals.h"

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
  if (result.end == ScanEnd::kReaderGone) return ExitStatusForSignal(SIGPIPE);
  if (result.end == ScanEnd::kStopped && stopSignal != 0) return ExitStatusForSignal(stopSignal);
  return kExitDone;
}
