/*
 * Checks SignalForConsoleEvent against a table: the five events it knows, and the numbers 3 and 7,
 * which must give 0. A failure message carries the event's number.
 */
#include "platform/system/console_events_win32.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(ConsoleEventsTest, EachEventIsTheSignalItStandsFor) {
  const struct {
    DWORD event;
    int signal;
  } cases[] = {
      {CTRL_C_EVENT, SIGINT},
      {CTRL_BREAK_EVENT, SIGBREAK},
      {CTRL_CLOSE_EVENT, kHangUpSignal},
      {CTRL_LOGOFF_EVENT, kHangUpSignal},
      {CTRL_SHUTDOWN_EVENT, kHangUpSignal},
      {3, 0},  // not an event of the console's
      {7, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SignalForConsoleEvent(c.event), c.signal) << "event " << c.event;
}

}  // namespace
