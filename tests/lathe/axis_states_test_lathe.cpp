// The lathe's axis state pass: which of the twelve axes it looks at.
#include <gtest/gtest.h>

#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "lathe/pages/axis_states.h"

namespace {

struct pass_case {
  const char* name;
  int32_t in_use;      // bit a: axis a has DISABLED clear
  int32_t cs3, cs4;    // COMMON SWITCH 3 and 4
  int32_t expected;    // bit a: the pass looks at axis a
};

TEST(AxisStatePass, TwelveAxesInUseButTheTailstockAxis) {
  const pass_case cases[] = {
      {"X and Z", 0x005, 0, 0, 0x005},
      {"all twelve", 0xFFF, 0, 0, 0xFFF},
      {"axis 4 in use without a tailstock", 0x015, 0, 0, 0x015},
      {"SIMPLE TAILSTOCK skips axis 4", 0x015, 0, LCS4_SIMPLE_TAILSTOCK, 0x005},
      {"HYDRAULIC TAILSTOCK skips axis 4", 0xFFF, LCS3_HYDRAULIC_TAILSTOCK, 0, 0xFEF},
      {"axes 10 and 11", 0xC01, 0, 0, 0xC01},
      {"none in use", 0, LCS3_HYDRAULIC_TAILSTOCK, LCS4_SIMPLE_TAILSTOCK, 0},
  };
  int32_t kept_switches[12];
  for (int16_t a = 0; a < 12; ++a) kept_switches[a] = axis_switches(a);
  const int32_t kept_cs3 = common_switch_3(), kept_cs4 = common_switch_4();
  for (const pass_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int16_t a = 0; a < 12; ++a) {
      const int32_t sw = axis_switches(a);
      set_axis_parameter(KIND_SWITCHES, a, (c.in_use >> a) & 1 ? sw & ~SW_DISABLED : sw | SW_DISABLED);
    }
    set_parameter_by_number(278, c.cs3);
    set_parameter_by_number(315, c.cs4);
    EXPECT_EQ(axis_state_pass_axes(), c.expected);
    update_axis_states();  // every axis of the pass takes its fault state
  }
  for (int16_t a = 0; a < 12; ++a) set_axis_parameter(KIND_SWITCHES, a, kept_switches[a]);
  set_parameter_by_number(278, kept_cs3);
  set_parameter_by_number(315, kept_cs4);
}

}  // namespace
