// The two developers' traces that nothing calls: the text goes to the RS-232
// port only while debug flag L6 is set; the value trace always sends "D0=".
#include <gtest/gtest.h>

#include "diagnostics/address_map.h"
#include "diagnostics/debug_command.h"
#include "monitor_support.h"

namespace {

struct DebugTrace : monitor_test {};

TEST_F(DebugTrace, TextOnlyWithFlagL6AndTheValueAlways) {
  debug_variables.debug_flagL6 = 0;
  send_debug_trace_text("QUIET");
  EXPECT_EQ(take(), "");
  debug_variables.debug_flagL6 = 1;
  send_debug_trace_text("LOUD");
  EXPECT_EQ(take(), "LOUD");
  send_debug_value_trace(-42);
  EXPECT_EQ(take(), "D0=-42");
  debug_variables.debug_flagL6 = 0;
}

}  // namespace
