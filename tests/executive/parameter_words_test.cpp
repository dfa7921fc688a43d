// The named parameters read the slot their operator number has in this
// configuration's layout: the per-axis block of ten (MILL) or twelve (LATHE)
// axes, then the common parameters in their own order (57 first, 278 between
// 247 and 248). Each value is stored into the slot the layout gives and read
// back through the name, so a table laid out by number, or a name reading the
// MILL slot in LATHE, fails.
#include <gtest/gtest.h>

#include <functional>

#include "executive/machine_parameters.h"

namespace {

struct named_row {
  const char* name;
  int16_t number;
  int16_t slot;                      // where the layout puts the number
  std::function<int32_t()> read;     // the name's reading
};

// Common parameter n lies at first_common_parameter_slot + n.
int16_t common(int16_t n) { return int16_t(first_common_parameter_slot + n); }
// Per-axis kind k of axis a.
int16_t axis_slot(int16_t k, int16_t a) { return int16_t(k * parameter_axis_count + a); }

TEST(parameter_words, NamedParametersReadTheirSlots) {
  std::vector<named_row> rows = {
      {"COMMON SWITCH 1", 57, common(0), common_switch_1},
      {"MAX FEED", PAR_MAX_FEED, common(2), [] { return par<PAR_MAX_FEED>(); }},
      {"NUMBER OF TOOLS", PAR_NUMBER_OF_TOOLS, common(7), [] { return int32_t(number_of_tools()); }},
      {"COMMON SWITCH 2", 209, common(57), common_switch_2},
      {"COMMON SWITCH 3", 278, common(85), common_switch_3},
      {"COMMON SWITCH 4", 315, common(122), common_switch_4},
      {"BARFEEDER TYPE", PAR_BAR_FEEDER_TYPE, common(166), [] { return int32_t(bar_feeder_type()); }},
      {"TOOL CHANGER TYPE", PAR_TOOL_CHANGER_TYPE, common(193), [] { return int32_t(tool_changer_type()); }},
      {"INPUT INVERT", PAR_INPUT_INVERT, common(217), input_invert},
      {"COMMON SWITCH 5", 737, common(220), common_switch_5},
      {"Z TOOL CHANGE OFFSET", PAR_Z_TOOL_CHANGE_OFFSET, axis_slot(25, 2), [] { return par<PAR_Z_TOOL_CHANGE_OFFSET>(); }},
      {"A AIR BRAKE DELAY", PAR_A_BRAKE_DELAY, axis_slot(24, 3), [] { return par<PAR_A_BRAKE_DELAY>(); }},
      {"X SWITCHES", 1, axis_slot(0, 0), [] { return axis_switches(0); }},
      {"X SPARE 2", 266, axis_slot(28, 0), [] { return axis_switches_2(0); }},
  };
  if constexpr (is_lathe) {
    // The four axes the MILL does not have, and the spindle at axis 9.
    rows.push_back({"C SWITCHES", 498, axis_slot(0, 5), [] { return axis_switches(5); }});
    rows.push_back({"Sp SWITCHES", 176, axis_slot(0, 9), [] { return axis_switches(9); }});
    rows.push_back({"Tt SWITCHES", 462, axis_slot(0, 10), [] { return axis_switches(10); }});
    rows.push_back({"Ss SWITCHES", 534, axis_slot(0, 11), [] { return axis_switches(11); }});
    rows.push_back({"C SPARE 2", 526, axis_slot(28, 5), [] { return axis_switches_2(5); }});
    rows.push_back({"Sp SPARE 2", 271, axis_slot(28, 9), [] { return axis_switches_2(9); }});
    rows.push_back({"Ss SPARE 2", 562, axis_slot(28, 11), [] { return axis_switches_2(11); }});
  } else {
    rows.push_back({"Sp SWITCHES", 176, axis_slot(0, 5), [] { return axis_switches(5); }});
    rows.push_back({"T SPARE 2", 490, axis_slot(28, 9), [] { return axis_switches_2(9); }});
  }
  int32_t value = 1000;
  for (const named_row& r : rows) {
    EXPECT_EQ(parameter_slot(r.number), r.slot) << r.name;
    ++value;
    set_parameter(r.slot, value);
    EXPECT_EQ(r.read(), value) << r.name;
    EXPECT_EQ(get_parameter_by_number(r.number), value) << r.name;
  }
}

// The LATHE places MAX FEED (59) at slot 554, COMMON SWITCH 1 at 552 and
// COMMON SWITCH 3 at 637; the MILL's slot of 59 (462) holds a per-axis
// parameter in the LATHE and is not touched by a read or write of 59.
TEST(parameter_words, LatheCommonParametersStartAtSlot552) {
  if constexpr (is_mill) GTEST_SKIP() << "the LATHE layout";
  EXPECT_EQ(parameter_slot(59), 554);
  EXPECT_EQ(parameter_slot(57), 552);
  EXPECT_EQ(parameter_slot(278), 637);
  for (int16_t s = 0; s < parameter_slot_count; ++s) set_parameter(s, 0);
  set_parameter(554, 4321);
  EXPECT_EQ(par<59>(), 4321);
  set_par<59>(99);
  EXPECT_EQ(get_parameter(554), 99);
  EXPECT_EQ(get_parameter(462), 0);  // the MILL's slot of 59 is left alone
}

}  // namespace
