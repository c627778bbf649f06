#include "cli/exit_status.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(ExitStatusForScan, EachEndHasItsOwnStatusAndAFileNotWrittenOutweighsAStop) {
  const struct {
    ScanEnd end;
    bool mapfileFailed;
    int signal;
    int status;
  } cases[] = {
      {ScanEnd::kFinished, false, 0, 0},
      {ScanEnd::kFinished, true, 0, 3},
      {ScanEnd::kStopped, false, SIGINT, 130},
      {ScanEnd::kStopped, false, SIGTERM, 143},
      {ScanEnd::kStopped, true, SIGTERM, 3},
      {ScanEnd::kSourceFailed, false, 0, 2},
      {ScanEnd::kNoMemory, false, 0, 6},
      {ScanEnd::kOutputRefused, false, 0, 3},
      {ScanEnd::kOutputFailed, false, SIGINT, 3},
      // A reader of the text that closed it early (`| head`) ends it as a SIGPIPE would.
      {ScanEnd::kReaderGone, false, 0, 141},
      {ScanEnd::kReaderGone, true, 0, 3},
      // A signal that came once every track was read stops nothing.
      {ScanEnd::kFinished, false, SIGINT, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    ScanResult result;
    result.end = c.end;
    if (c.mapfileFailed) result.mapfileMessage = "The mapfile 'x' could not be written: full.";
    EXPECT_EQ(ExitStatusForScan(result, c.signal), c.status);
  }
}

}  // namespace
