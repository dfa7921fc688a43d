// Smaller faults of turning programs, each shown by a whole program run
// through the read-ahead (the lathe of the turning-cycle tests: inch, X on
// the diameter) and checked on the records it queued: the Q block's M word
// after a P-Q cycle, a compensated move before G90, the M code of a G77
// block, D of a stock-removal cycle, A of G76, G50 T0, G28 after the parts
// loader and the C unwind's device block.
#include <gtest/gtest.h>

#include <functional>

#include "pq_cycle_support.h"

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/units.h"
#include "interpreter/read_ahead.h"
#include "executive/io_numbers.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/devices/parts_loader.h"
#include "lathe/interpreter/threading.h"

namespace {

// Coolant on (M08) as the lathe queues it: output 5 switched to 1.
constexpr int32_t coolant_on = int32_t(OUTPUT_COOLANT_PUMP) * 256 + 1;

struct turning_faults : pq_cycle_test {
  int count_m_blocks(int32_t value) const {
    int n = 0;
    for (const motion_block_rec& r : log)
      if (r.letter == 'M' && r.value == value) ++n;
    return n;
  }
  bool has_alarm(int16_t alarm) const {
    for (int16_t a : alarms())
      if (a == alarm) return true;
    return false;
  }
};

TEST_F(turning_faults, EachFaultIsMended) {
  struct row {
    const char* name;
    std::function<void(turning_faults&)> prepare;
    const char* program;  // the blocks after "N1 G98 G00 X3. Z0.1"
    std::function<void(turning_faults&)> check;
  };
  const row rows[] = {
      {"the Q block's M acts once after G73", nullptr,
       "N2 G73 P10 Q20 U0.02 W0.01 I0.1 K0.05 D2 F10.\nN10 G00 X1.\nN20 G01 Z-1. M08\nN30 M30\n",
       [](turning_faults& t) { EXPECT_EQ(t.count_m_blocks(coolant_on), 2) << "one a pass"; }},
      {"the Q block's M acts once after G71", nullptr,
       "N2 G71 P10 Q20 D0.25 F10.\nN10 G00 X1.\nN20 G01 Z-1. M08\nN30 M30\n",
       [](turning_faults& t) { EXPECT_EQ(t.count_m_blocks(coolant_on), 1); }},
      {"the Q block's M acts once after G70", nullptr,
       "N2 G71 P10 Q20 D0.25 F10.\nN10 G00 X1.\nN20 G01 Z-1. M08\nN30 G70 P10 Q20\nN40 M30\n",
       [](turning_faults& t) { EXPECT_EQ(t.count_m_blocks(coolant_on), 2) << "the G71 pass and the G70 pass"; }},
      {"a compensated move before G90 runs before the pass",
       [](turning_faults&) {
         tool_offset_table[TOOL_RADIUS_GEOMETRY][0] = 3120;  // R 0.0312, tip 3
         tool_offset_table[TOOL_RADIUS_WEAR][0] = 0;
         tool_tips[0] = 3;
         tool_offset_number = 1;
       },
       "N2 G42 G01 X2. Z0. F10.\nN3 G90 X1.8 Z-1.\nN4 G40 G00 X4. Z1.\nN5 M30\n",
       [](turning_faults& t) {
         // The G42 move, then the pass's two feeds; no move of the G42 block after them.
         std::vector<motion_block_rec> feeds;
         for (const motion_block_rec& r : t.moves())
           if (r.code == 1) feeds.push_back(r);
         ASSERT_EQ(feeds.size(), 3u);
         EXPECT_EQ(as_move(feeds.back()).x, rx(2.0));
         EXPECT_EQ(as_move(feeds.back()).z, rz(-1.0));
         EXPECT_LT(comp_held_slot, 0);
       }},
      {"G77's M code is queued", nullptr, "N2 G00 X2. Z0.\nN3 G77 J0.5 R0.1 L6 I30. S10 M08\nN4 M30\n",
       [](turning_faults& t) { EXPECT_EQ(t.count_m_blocks(coolant_on), 1); }},
      {"D0.5 is a depth of 0.5 in G71", nullptr, "N2 G71 P10 Q20 D0.5 F10.\nN10 G00 X1.\nN20 G01 Z-1.\nN30 M30\n",
       [](turning_faults& t) {
         EXPECT_FALSE(t.has_alarm(ALARM_RANGE_ERROR));
         EXPECT_EQ(pending_stop_code, STOP_NORMAL) << "the run reached M30";
         // After the rapid to the start, the first level lies 1.0 below it on the diameter.
         ASSERT_GE(t.moves().size(), 3u);
         EXPECT_EQ(t.moves()[2].target[AXIS_X], rx(2.0));
       }},
      {"A60. in G76 is 60 degrees", nullptr, "N2 G00 X1.2 Z0.2\nN3 G76 X0.9 Z-1. K0.06 D0.015 A60. F0.0625\nN4 M30\n",
       [](turning_faults& t) {
         EXPECT_FALSE(t.has_alarm(LALARM_INVALID_TOOL_NOSE_ANGLE));
         EXPECT_EQ(pending_stop_code, STOP_NORMAL) << "the run reached M30";
         EXPECT_NEAR(g76_pass.tool_angle, 1.0471975511965976, 1e-9);
       }},
      {"A60 in G76 keeps its reading", nullptr, "N2 G00 X1.2 Z0.2\nN3 G76 X0.9 Z-1. K0.06 D0.015 A60 F0.0625\nN4 M30\n",
       [](turning_faults& t) {
         EXPECT_EQ(pending_stop_code, STOP_NORMAL) << "the run reached M30";
         EXPECT_NEAR(g76_pass.tool_angle, 1.0471975511965976, 1e-9);
       }},
      {"G50 T0 clears the tool shift",
       [](turning_faults&) {
         set_setting(SETTING_COORDINATE_SYSTEM, 1);
         tool_shift_index = 3;
       },
       "N2 G50 T0\nN3 M30\n",
       [](turning_faults& t) {
         EXPECT_EQ(pending_stop_code, STOP_NORMAL) << "the run reached M30";
         EXPECT_EQ(tool_shift_index, -1);
       }},
      {"G28 after the parts loader homes its axes",
       [](turning_faults&) {
         reset_parts_loader_words();
         set_axis_parameter(KIND_SWITCHES, AXIS_U, 0);
       },
       "N2 G161\nN3 G28\nN4 G28\nN5 M30\n",
       [](turning_faults& t) {
         int homed = 0;
         for (const motion_block_rec& r : t.log)
           if (r.code == 0 && r.kind[AXIS_U] != 0 && r.target[AXIS_U] == 0) ++homed;
         EXPECT_EQ(homed, 2) << "the first G28 only, its two loader rapids";
         EXPECT_EQ(parts_loader_axes_moved, 0);
       }},
  };
  int number = 100;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    log.clear();
    reset_stock_removal_words();
    if (r.prepare) r.prepare(*this);
    run_text(std::string("%\nO00") + std::to_string(number++) + "\nN1 G98 G00 X3. Z0.1\n" + r.program + "%\n");
    r.check(*this);
  }
}

// The C unwind's device block carries the axis and the counts where the
// executor reads them on a lathe device block.
TEST_F(turning_faults, CUnwindHandsTheControllerItsAxisAndCounts) {
  set_axis_parameter(KIND_SWITCHES, AXIS_C, SW_CIRC_WRAP);
  set_parameter_by_number(LPAR_C_STEPS_PER_UNIT, 1000);
  axis_unit_scale[AXIS_C] = 1000;
  axis_targets[AXIS_C] = 540000;
  log.clear();
  unwind_c_axis();
  collect();
  ASSERT_EQ(log.size(), 1u);
  motion_block_rec& r = log[0];
  EXPECT_EQ(r.value, DEVICE_AXIS_OFFSET);
  EXPECT_EQ(r_value(r), AXIS_C);
  EXPECT_EQ(t_value(r), -360000);
}

}  // namespace
