// Axis display positions and units, the jog increment's text and the
// position overlay's grades.
#include <gtest/gtest.h>

#include <string>

#include "executive/global_keys.h"
#include "executive/machine_state.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_view.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_state.h"
#include "pages/axis_positions.h"
#include "pages/position_overlay.h"
#include "pages_fixture.h"

using AxisPositions = pages_fixture;

// X, Y and Z follow the inch or metric setting alone. Above Z, bit 29 chooses a linear unit on the
// mill, but degrees on the lathe. The function returns 1 for mm and deg and 0 for inches.
TEST_F(AxisPositions, UnitLabelsAndDecimals) {
  struct row {
    int16_t axis;
    int32_t metric;
    int32_t switches;
    const char* label;
    int16_t decimals_flag;
  };
  // Bit 29 of an axis above Z: MILL LINEAR DISPL, LATHE ROTARY AXIS.
  const int32_t linear = is_mill ? SW_LINEAR_DISPL : 0;
  const int32_t rotary = is_mill ? 0 : LSW_ROTARY_AXIS;
  const row rows[] = {
      {0, 0, 0, " in", 0},       {2, 1, 0, " mm", 1},          {3, 0, linear, " in", 0}, {3, 1, linear, " mm", 1},
      {3, 0, rotary, " deg", 1}, {3, 1, rotary, " deg", 1},    {7, 0, linear, " in", 0}, {1, 0, 0, " in", 0},
      {2, 0, SW_LINEAR_DISPL, " in", 0},  // X, Y and Z are linear whatever the bit
  };
  for (const row& r : rows) {
    set_setting(SETTING_DIMENSIONING, r.metric);
    set_axis_parameter(KIND_SWITCHES, r.axis, r.switches);
    // Filled with x, so the comparison fails if the label is not written or not ended with its own
    // terminator.
    char out[8] = "xxxxxxx";
    EXPECT_EQ(get_axis_unit_label(out, r.axis), r.decimals_flag) << r.axis << " " << r.metric;
    EXPECT_STREQ(out, r.label) << r.axis << " " << r.metric;
  }
}

TEST_F(AxisPositions, SystemsByModeRealAndSimulated) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE keeps the operator offsets of X and Z in tenths on the diameter (tests/lathe/positions_test_lathe.cpp)";
  axis_position_regs[0][1].store(5000);  // position
  axis_position_regs[0][2].store(8000);  // commanded end point
  operator_offsets[0] = 100;
  work_offsets_in_effect[0] = -2000;
  jog_offsets[0] = 1000;
  zero_return_grid_distance[0] = 321;
  graphics_positions[0] = 700;
  graphics_targets[0] = 900;
  struct row {
    int32_t mode;
    int16_t simulated, system;
    int32_t value;
  };
  // Worked from the values above: operator 5000 + 100, work 5000 - 2000, distance to go 8000 -
  // 5000. In the jog modes the distance is 5000 - 1000 = 4000, and in zero return it is the grid
  // distance of 321. The simulated rows use the graphics values instead: 700 + 100, 900 - 700 and,
  // in jog, 700 - 1000 = -300. System 9 is none of the named ones and yields the machine position.
  const row rows[] = {
      {MODE_MEM, 0, POS_OPERATOR, 5100},       {MODE_MEM, 0, POS_WORK, 3000},
      {MODE_MEM, 0, POS_MACHINE, 5000},        {MODE_MEM, 0, POS_DIST_TO_GO, 3000},
      {MODE_MDI, 0, POS_DIST_TO_GO, 3000},     {MODE_JOG, 0, POS_DIST_TO_GO, 4000},
      {MODE_CONV_JOG, 0, POS_DIST_TO_GO, 4000}, {MODE_ZERO_RET, 0, POS_DIST_TO_GO, 321},
      {MODE_MEM, 0, POS_DIST_TO_OVERLAY, 0},   {MODE_MEM, 0, 9, 5000},
      {MODE_MEM, 1, POS_OPERATOR, 800},        {MODE_MEM, 1, POS_MACHINE, 700},
      {MODE_MEM, 1, POS_DIST_TO_GO, 200},      {MODE_JOG, 1, POS_DIST_TO_GO, -300},
      {MODE_MEM, 1, POS_DIST_TO_OVERLAY, 0},
  };
  for (const row& r : rows) {
    operating_mode = r.mode;
    EXPECT_EQ(get_axis_display_position(r.simulated, r.system, 0), r.value)
        << "mode " << r.mode << " simulated " << r.simulated << " system " << r.system;
  }
}

TEST_F(AxisPositions, JogIncrementTexts) {
  struct row {
    int16_t increment, first;
    int32_t index_jog;
    int16_t feed;
    const char* mill;
    const char* lathe;
  };
  // With index_jog_lock set, the text is a tenth of the increment scaled by the feed override: 1
  // at 150 percent gives 0.150, and 100 at 50 percent gives 5.0. Without it, the text follows from
  // the increment and the argument together.
  const row rows[] = {
      {1, 0, 0, 100, ".0001 ", ".0001"},   {1000, 0, 0, 100, ".1    ", ".1   "},
      {10, 4, 0, 100, "1.    ", "1.   "},  {100, 8, 0, 100, ".1    ", ".1   "},
      {1000, 16, 0, 100, "100.", "100."},   {10, 12, 0, 100, "PAD  ", ".1   "},
      {1, 0, 1, 150, "0.150  ", "0.150  "}, {10, 16, 1, 100, "1.00   ", "1.00   "},
      {100, 0, 1, 50, "5.0    ", "5.0    "}, {1000, 0, 1, 100, "100.0  ", "100.0  "},
  };
  for (const row& r : rows) {
    jog_rate = r.increment;
    index_jog_lock = r.index_jog;
    feed_override = r.feed;
    EXPECT_STREQ(format_jog_increment(r.first), is_mill ? r.mill : r.lathe) << r.increment << " " << r.first;
  }
  // The 100.0 expected below is the text of the last row above, so this check depends on the order
  // of the rows.
  jog_rate = 7;  // no such increment: the text stays
  index_jog_lock = 0;
  EXPECT_STREQ(format_jog_increment(0), "100.0  ");
}

namespace {

// A motion block of sequence serial moving X to x with move code kind.
motion_block_rec move_x(int32_t x, int16_t kind, int32_t serial, int16_t flags = 0) {
  // Zeroed first, so the axes other than X have move code 0 and the block does not move them.
  motion_block_rec b{};
  b.code = 1;
  b.letter = 'L';
  b.kind[0] = kind;
  b.target[0] = x;
  b.serial = serial;
  b.flags = flags;
  return b;
}

// Sets up a running MEM cycle with X at 5000 and its commanded end point at 8000, the two values
// that the distances below are measured from.
struct Overlay : pages_fixture {
  void SetUp() override {
    pages_fixture::SetUp();
    operating_mode = MODE_MEM;
    cycle_running = 1;
    axis_position_regs[0][1].store(5000);
    axis_position_regs[0][2].store(8000);
  }
  void TearDown() override { cycle_running = 0; }
  // Fills the queue from slot 0 and sets both indices to match, so blocks left by an earlier call
  // lie past the write index. An empty list makes the indices equal, which is an empty queue.
  static void queue(std::initializer_list<motion_block_rec> blocks) {
    int16_t i = 0;
    for (const motion_block_rec& b : blocks) motion_queue[i++] = b;
    motion_queue_read_index.store(0);
    motion_queue_write_index = i;
  }
};

}  // namespace

// In MEM the overlay is active even with no cycle running, with the idle grade and a distance of
// 0. JOG makes it inactive with grade 0, and the argument 1 switches it off in MEM too.
TEST_F(Overlay, IdleMemShowsDashesAndJogNeverActivates) {
  cycle_running = 0;
  update_position_overlay(0);
  EXPECT_EQ(is_position_overlay_active(), 1);
  EXPECT_EQ(get_position_overlay_grade(), OVERLAY_GRADE_IDLE);
  EXPECT_EQ(get_axis_display_position(0, POS_DIST_TO_OVERLAY, 0), 0);
  operating_mode = MODE_JOG;
  update_position_overlay(0);
  EXPECT_EQ(is_position_overlay_active(), 0);
  EXPECT_EQ(get_position_overlay_grade(), 0);
  operating_mode = MODE_MEM;
  update_position_overlay(1);  // off
  EXPECT_EQ(is_position_overlay_active(), 0);
}

TEST_F(Overlay, RunningKeepsTheFarthestEndPointOfTheSequence) {
  controller_mailbox.param[0] = 16;
  // The third block ends sequence 7 but still counts itself; the 50000 belongs to sequence 8 and
  // must not be reached, though it is the farthest.
  queue({move_x(9000, 3, 7), move_x(12000, 3, 7), move_x(2000, 3, 7, BLOCK_END_OF_SEQUENCE), move_x(50000, 3, 8)});
  update_position_overlay(0);
  EXPECT_EQ(is_position_overlay_active(), 1);
  EXPECT_EQ(position_overlay_state.end_points[0], 12000);  // 7000 away beats 4000 and 3000
  EXPECT_EQ(position_overlay_state.distances[0], 7000);
  // The farthest point is chosen by its distance from the position, 12000 - 5000 = 7000, but the
  // shown distance is measured from the commanded end point, 12000 - 8000 = 4000.
  EXPECT_EQ(get_axis_display_position(0, POS_DIST_TO_OVERLAY, 0), 12000 - 8000);
  EXPECT_EQ(get_axis_display_position(0, POS_DIST_TO_OVERLAY, 1), 0);  // Y untouched: code 0, value 0
  EXPECT_EQ(position_overlay_state.axis_codes[1], 0);
}

TEST_F(Overlay, GradesByMoveCodeAndRate) {
  struct row {
    int16_t kind;
    int32_t rate;
    int32_t grade;
  };
  // The rates lie on both sides of the limits: for codes 3 to 5, 16 gives grade 1, 17 and 85 give
  // 2, and 86 gives 3, as does the negative rate. Code 1 gives 0 at the same rate of 16.
  const row rows[] = {{3, 16, 1}, {3, 17, 2}, {4, 85, 2}, {5, 86, 3}, {2, 0, 3}, {1, 16, 0}, {3, -1, 3}};
  for (const row& r : rows) {
    controller_mailbox.param[0] = r.rate;
    queue({move_x(9000, r.kind, 3)});
    update_position_overlay(0);
    EXPECT_EQ(position_overlay_state.grade, r.grade) << "code " << r.kind << " rate " << r.rate;
  }
}

TEST_F(Overlay, FirstBlockEndingTheSequenceContributesAlone) {
  // Both blocks have serial 4, so only the end flag on the first keeps the farther 30000 out.
  queue({move_x(6000, 3, 4, BLOCK_END_OF_SEQUENCE), move_x(30000, 3, 4)});
  update_position_overlay(0);
  EXPECT_EQ(position_overlay_state.end_points[0], 6000);
  // The mailbox's command starts the sequence; its end-of-sequence bit stops the queue scan.
  controller_mailbox.pending.store(1);
  controller_mailbox.block_slot = 0;
  controller_mailbox.axis_kind[1] = 3;
  controller_mailbox.axis_value[1] = 777;
  // The same serial as the queued blocks: without the end bit they would join in and give X a move
  // code. X staying at 0 shows that the scan stopped.
  controller_mailbox.serial = 4;
  controller_mailbox.block_flags = 0x20;
  update_position_overlay(0);
  EXPECT_EQ(position_overlay_state.axis_codes[0], 0);
  EXPECT_EQ(position_overlay_state.end_points[1], 777);
  // The mailbox is shared state, so the command is withdrawn and its Y move and flag are cleared
  // again.
  controller_mailbox.pending.store(0);
  controller_mailbox.axis_kind[1] = 0;
  controller_mailbox.block_flags = 0;
}

TEST_F(Overlay, NoSequenceKeepsGradeThree) {
  // The cycle is running but there is no block to grade, so the overlay stays active with grade 3.
  queue({});
  update_position_overlay(0);
  EXPECT_EQ(is_position_overlay_active(), 1);
  EXPECT_EQ(get_position_overlay_grade(), 3);
  char text[] = "  -12.3400";
  // Digits, the sign and leading blanks all become dashes within the given 10 characters; only the
  // decimal point stays, so the text keeps its width.
  mask_position_digits(text, 10);
  EXPECT_STREQ(text, "-----.----");
}
