#include "platform/system/environment.h"

#include <gtest/gtest.h>

namespace {

// Messages begin with the program's name as a user types it: no folder,
// no ".exe".
TEST(Environment, ProgramNameIsTheFileNameAlone) { EXPECT_EQ(ProgramName(), "system_tests"); }

}  // namespace
