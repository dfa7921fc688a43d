// The lathe's command blocks and machine functions: the builders' fields,
// the M-code class table over M0-M255 with each code's result, the queued
// block lists of the stops, spindles, orientation and relays, and a reader
// that takes every block the moment it is committed, as the executor would.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "../interpreter/interpreter_support.h"

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/program_run.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/control/machine_functions.h"

namespace {

// Fixture that fixes the four machine parameters the expected numbers rest on and builds on the
// shared interpreter fixture, whose SetUp() has to run first. Tests feed letters through give(),
// dispatch a code, then read the motion queue directly. No executor consumes the blocks, so they
// stay in the queue for inspection from slot 0 upwards.
struct LatheCommandBlocks : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    // Tests compare this with an exact alarm number or with 0, so a value left by an earlier test
    // would decide the result.
    pending_stop_code = 0;
    // Twelve stations make tool 0 wrap to 12 and tool 13 wrap to 1 in the turret test.
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 12);
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);
    set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 4096);
    set_parameter_by_number(PAR_MAX_SPINDLE_RPM, 4000);
  }
  // Blocks committed since the start of the test.
  static int16_t queued() { return motion_queue_write_index.load(); }
  // Returns a reference into the live queue, not a copy: after reset_motion_queue() and new blocks
  // the same index shows different contents.
  static const motion_block_rec& block(int16_t i) { return motion_queue[i]; }
  // Sets the letters of a block for the dispatcher (values as the parser leaves them).
  static void give(char letter, int32_t v) {
    // The value and the count go together. Tests that need a letter absent again zero
    // block_word_counts and leave the value where it is.
    block_word_values[letter_slot(letter)] = v;
    block_word_counts[letter_slot(letter)] = 1;
  }
};

// One queued block as the golden lists show it.
struct golden {
  // t, r and j are compared with length_2, radius and centre_j. Targets, kinds and feeds are not
  // part of a golden row, so tests that care about them read block() themselves.
  int16_t letter, code;
  int32_t value, t, r, j;
};

// Compares from slot 0, so a test that checks several cases must call reset_motion_queue() between
// them. The count is asserted first, which keeps a short queue from being compared with stale
// slots. A failed ASSERT leaves only this helper, and the calling test goes on.
void expect_blocks(const std::vector<golden>& want) {
  ASSERT_EQ(motion_queue_write_index.load(), int16_t(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    const motion_block_rec& b = motion_queue[i];
    const golden& g = want[i];
    EXPECT_EQ(b.letter, g.letter) << "block " << i;
    EXPECT_EQ(b.code, g.code) << "block " << i;
    EXPECT_EQ(b.value, g.value) << "block " << i;
    EXPECT_EQ(b.length_2, g.t) << "block " << i;
    EXPECT_EQ(b.radius, g.r) << "block " << i;
    EXPECT_EQ(b.centre_j, g.j) << "block " << i;
  }
}

constexpr int16_t M = 'M', T = 'T', S = 'S';
// Packs an output number and its state into one value, the state in the low byte: out(5, 4) is 5 x
// 256 + 4 = 1284.
constexpr int32_t out(int16_t n, int16_t s) { return int32_t(n) * 256 + s; }

// --- builders ---

TEST_F(LatheCommandBlocks, LiveToolSpeedTruncatesTowardZero) {
  set_parameter_by_number(LPAR_LIVE_TOOL_STEPS, 4096);
  queue_live_tool_speed_block(-1500);
  // -1500 x 4096 / 60000 is -102.4, kept as -102; rounding down would give -103. The r column
  // holds the speed without its sign.
  expect_blocks({{T, 100, LDEVICE_LIVE_TOOL_SPEED, -102, 1500, 0}});
}

TEST_F(LatheCommandBlocks, AxisMoveInMetricAndInch) {
  struct row { bool metric; int32_t value, feed; };
  // The same call in both unit modes. Metric turns 25400 into 10000 (divided by 2.54) and leaves
  // the feed at 5000; inch leaves 25400 alone and cuts the feed to a tenth, 500.
  for (const row& c : {row{true, 10000, 5000}, row{false, 25400, 500}}) {
    reset_motion_queue();
    set_metric(c.metric);
    clear_motion_block(0);
    EXPECT_EQ(queue_axis_move_block(25400, 91, 0, 5000), 0);
    EXPECT_EQ(block(0).letter, 'B');
    EXPECT_EQ(block(0).kind[AXIS_A], 91);
    EXPECT_EQ(block(0).target[AXIS_A], 0);
    EXPECT_EQ(block(0).value, c.value) << (c.metric ? "metric" : "inch");
    EXPECT_EQ(block(0).feed, c.feed) << (c.metric ? "metric" : "inch");
  }
}

TEST_F(LatheCommandBlocks, TurretStationsWrapAndTheSameToolOnlyCounts) {
  struct row { int16_t tool, current, indexed; bool counted; };
  // With twelve stations 0 becomes 12 and 13 becomes 1. Tool 7 with 7 already in place must not
  // move the turret, so only its use is counted.
  const row rows[] = {{0, 1, 12, false}, {13, 5, 1, false}, {7, 7, 7, true}};
  for (const row& c : rows) {
    reset_motion_queue();
    current_tool = c.current;
    index_turret_to_tool(c.tool);
    EXPECT_EQ(current_tool, c.indexed) << "tool " << c.tool;
    bool counted = false, indexed = false;
    for (int16_t i = 0; i < queued(); ++i) {
      // Both kinds of block carry the letter T. The use count names its device in value and the
      // tool in length_2, while an index block has the station number itself in value.
      if (block(i).letter == 'T' && block(i).value == LDEVICE_TOOL_USE_COUNT) counted = block(i).length_2 == c.tool;
      if (block(i).letter == 'T' && block(i).value == c.indexed) indexed = true;
    }
    EXPECT_EQ(counted, c.counted) << "tool " << c.tool;
    EXPECT_EQ(indexed, !c.counted) << "tool " << c.tool;
  }
  // The index suspends the coolant around the turret's sequence and restores it.
  reset_motion_queue();
  current_tool = 1;
  index_turret_to_tool(3);
  const int16_t n = queued();
  // Guards the first and last accesses below and leaves room for blocks between the two coolant
  // blocks.
  ASSERT_GT(n, 3);
  EXPECT_EQ(block(0).letter, M);
  EXPECT_EQ(block(0).value, out(5, 4));
  EXPECT_EQ(block(int16_t(n - 1)).letter, M);
  EXPECT_EQ(block(int16_t(n - 1)).value, out(5, 3));
  int16_t tool_blocks = 0;
  // Skips the first and last blocks, which are the coolant pair, and requires exactly one index to
  // station 3 in between.
  for (int16_t i = 1; i < n - 1; ++i) tool_blocks += block(i).letter == T && block(i).value == 3 ? 1 : 0;
  EXPECT_EQ(tool_blocks, 1);
  EXPECT_EQ(live_tool_change_pending, 1);
  EXPECT_EQ(queued_sequence_kind, 0);
}

TEST_F(LatheCommandBlocks, JogBlockOfANegativeAxisTakesTheActualPosition) {
  axis_position_regs[AXIS_Z][1].store(123456);
  // A decoy: if the builder took the programmed target instead of the position register, the block
  // would show 999.
  axis_targets[AXIS_Z] = 999;
  queue_axis_jog_block(-3);
  EXPECT_EQ(block(0).letter, 'J');
  EXPECT_EQ(block(0).value, AXIS_Z);
  EXPECT_EQ(block(0).target[AXIS_Z], counts_to_units(123456, AXIS_Z));
  // The register is shared state, so it goes back to 0 and the position does not outlive this
  // test.
  axis_position_regs[AXIS_Z][1].store(0);
}

TEST_F(LatheCommandBlocks, NegativeSpeedQueuesAlarm199AndGivesZero) {
  EXPECT_EQ(clamp_commanded_speed(-5, 1), 0);
  // An alarm block has letter 0 and the negated alarm number as its code, so it takes its turn in
  // the queue like any other block.
  expect_blocks({{0, -ALARM_NEGATIVE_RPM, 0, 0, 0, 0}});
  struct row { int32_t rpm; int16_t main, gear; int32_t want; };
  set_parameter_by_number(PAR_MAX_SP_RPM_LOW_GEAR, 1000);
  set_parameter_by_number(LPAR_MAX_SUBSPINDLE_RPM, 2000);
  // The limit depends on spindle and gear: 5000 is cut to 4000 for the main spindle in high gear,
  // to 1000 in low gear and to 2000 for the secondary spindle. 300 lies under its limit and passes
  // unchanged.
  for (const row& c : {row{5000, 1, GEAR_HIGH, 4000}, row{5000, 1, GEAR_LOW, 1000}, row{5000, 0, GEAR_HIGH, 2000},
                       row{300, 1, GEAR_LOW, 300}}) {
    current_gear = c.gear;
    EXPECT_EQ(clamp_commanded_speed(c.rpm, c.main), c.want) << c.rpm << " main " << c.main << " gear " << c.gear;
  }
}

TEST_F(LatheCommandBlocks, OrientationStepsUseA64BitProduct) {
  set_parameter_by_number(PAR_SPINDLE_ORIENT_OFFSET, 100);
  set_parameter_by_number(57, CS1_M19_SPINDLE_ORIENT);
  // P is in whole degrees and reaches the block as 2700000, in ten-thousandths. Multiplied by 4096
  // steps that is 11059200000, far beyond 32 bits, so a narrower product would spoil the step
  // count.
  give('P', 270);
  dispatch_m_code(19);
  // Output 4 off, then the orientation: 4096 x 2700000 / 3600000 = 3072 steps plus the offset.
  expect_blocks({{M, 100, out(4, 0), 0, 0, 0}, {T, 100, LDEVICE_SPINDLE_ORIENT, 3172, 2700000, 0}});
}

TEST_F(LatheCommandBlocks, CUnwindsIntoItsHalfTurnRange) {
  set_axis_parameter(KIND_SWITCHES, AXIS_C, SW_CIRC_WRAP);
  set_parameter_by_number(LPAR_C_STEPS_PER_UNIT, 1000);
  axis_unit_scale[AXIS_C] = 1000;
  struct row { int32_t from, to; };
  // Whole turns of 360000 are added or removed until the target lies above -180000 and at most at
  // 180000. -540000 shows which end belongs to the range: one turn gives -180000, which is
  // outside, and a second gives 180000.
  for (const row& c : {row{-200000, 160000}, row{200000, -160000}, row{540000, 180000}, row{-540000, 180000},
                       row{90000, 90000}}) {
    axis_targets[AXIS_C] = c.from;
    unwind_c_axis();
    EXPECT_EQ(axis_targets[AXIS_C], c.to) << "from " << c.from;
  }
}

// --- the class table and each code's result ---

TEST_F(LatheCommandBlocks, MCodeTableOverM0ToM255) {
  // Codes that must end in the undefined-code alarm. Many are the two ends of a gap, such as 45
  // and 50 or 100 and 108; the class check below covers the codes between them. 200 and 255 lie
  // past that loop and are tried only through the interpreter.
  const int16_t undefined[] = {7, 16, 20, 25, 26, 27, 28, 29, 32, 40, 45, 50, 60, 70, 75, 80, 84, 87, 90, 92, 100,
                               108, 112, 118, 120, 129, 132, 136, 142, 146, 153, 156, 163, 165, 199, 200, 255};
  for (int16_t m = 0; m < 200; ++m) {
    const bool listed = std::find(std::begin(undefined), std::end(undefined), m) != std::end(undefined);
    // M25 to M28 have class 1 in the table and yet appear in the list above: the class alone does
    // not make a code valid, and the refusal comes when it is dispatched.
    const bool built_in = (m >= 25 && m <= 28) ||  // class 1 without an action
                          (!listed && !(m >= 165) && !(m >= 45 && m <= 50) && !(m >= 70 && m <= 75) && !(m >= 80 && m <= 84) &&
                          !(m >= 90 && m <= 92) && !(m >= 100 && m <= 108) && !(m >= 112 && m <= 118) &&
                          !(m >= 129 && m <= 132) && !(m >= 136 && m <= 142) && !(m >= 146 && m <= 153) &&
                          !(m >= 156 && m <= 163));
    EXPECT_EQ(mcode_kind_table[m], built_in ? 1 : 0) << "M" << m;
  }
  // Queue and stop code are cleared on each pass, so the alarm seen belongs to this code. The
  // refusal shows in pending_stop_code and leaves no block behind.
  for (int16_t m : undefined) {
    reset_motion_queue();
    pending_stop_code = 0;
    interpret_address_word('M', m);
    EXPECT_EQ(pending_stop_code, ALARM_UNDEFINED_M_CODE) << "M" << m;
    EXPECT_EQ(queued(), 0) << "M" << m;
  }
}

TEST_F(LatheCommandBlocks, MacroCodesAndTheRepeatCountRefusal) {
  // M5 named in parameter 81 calls its macro although it is built in.
  set_parameter_by_number(81, 5);
  // Must follow the parameter change: the class of M5 is expected to be 2 only after this call.
  reset_modal_codes();
  EXPECT_EQ(mcode_kind_table[5], 2);
  // A repeated block's own M code is refused, but M97, M98 and macro codes are not.
  repeat_counts[call_stack_depth] = 2;
  struct row { int16_t m; bool refused; };
  for (const row& c : {row{9, true}, row{97, false}, row{98, false}, row{5, false}}) {
    pending_stop_code = 0;
    give('M', c.m);
    interpret_address_word('M', c.m);
    // Only the loop alarm is looked for, so some other stop code raised by M97 or M98 does not
    // affect the result.
    EXPECT_EQ(pending_stop_code == ALARM_NO_LOOP_FOR_M_CODE, c.refused) << "M" << c.m;
  }
  repeat_counts[call_stack_depth] = 0;
}

// --- golden block lists ---

TEST_F(LatheCommandBlocks, M0WithEveryOptionAndAPendingStopMessage) {
  set_parameter_by_number(278, LCS3_LIVE_TOOLING | LCS3_SUBSPINDLE);
  set_parameter_by_number(209, LCS2_HPC_ENABLE);
  hpc_on = 1;
  // A macro stop waiting at M0 must come out as the last block, after everything has been switched
  // off, and then be cleared so that it is not queued twice.
  pending_macro_stop = 1005;
  dispatch_m_code(0);
  // The order is the point: main spindle outputs and mode, live tool, secondary spindle, coolant,
  // high-pressure coolant, then the message. Code 100 marks the main spindle's blocks and 101 the
  // same outputs on the secondary one.
  expect_blocks({{M, 100, out(65, 0), 0, 0, 0},
                 {M, 100, out(66, 0), 0, 0, 0},
                 {T, 100, LDEVICE_MAIN_SPINDLE_MODE, 0, 0, 0},
                 {T, 100, LDEVICE_LIVE_TOOL_SPEED, 0, 0, 0},
                 {M, 101, out(65, 0), 0, 0, 0},
                 {M, 101, out(66, 0), 0, 0, 0},
                 {T, 100, LDEVICE_SUB_SPINDLE_MODE, 0, 0, 0},
                 {M, 100, out(5, 0), 0, 0, 0},
                 {M, HPC_BLOCK_CODE, HPC_STEP_OFF, 0, 0, 0},
                 {M, RUN_MACRO_STOP, 1005, 0, 0, 0}});
  EXPECT_EQ(hpc_on, 0);
  EXPECT_EQ(pending_macro_stop, 0);
  EXPECT_EQ(sync_marker_wait.load(), SYNC_WAIT_FOR_STOP);
}

TEST_F(LatheCommandBlocks, M30EndsWithStop301) {
  dispatch_m_code(30);
  expect_blocks({{M, 30, 0, 0, 0, 0}});
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
}

TEST_F(LatheCommandBlocks, M3AfterM4WithTheSpindleClampOn) {
  set_parameter_by_number(LPAR_SPINDLE_BRAKE_DLY, 250);
  // -1 stands for a spindle already turning under M4, so M3 has to stop it before starting the
  // other way.
  spindle_direction = -1;
  set_output_image_bit(LOUTPUT_SPINDLE_CLAMP, 1);
  clear_motion_block(0);
  dispatch_m_code(3);
  // Cleared before the first ASSERT, which could leave the test early with the clamp bit still
  // set.
  set_output_image_bit(LOUTPUT_SPINDLE_CLAMP, 0);
  ASSERT_GE(queued(), 5);
  // Reverse output off, clamp off, a pause, mode 0, forward output on, then the running mode. The
  // pause row takes its numbers from the block itself, so only its letter and its place are fixed
  // here. The running mode is -1 although spindle_direction becomes 1.
  expect_blocks({{M, 100, out(66, 0), 0, 0, 0},
                 {M, 100, out(4, 0), 0, 0, 0},
                 {'P', block(2).code, block(2).value, block(2).length_2, block(2).radius, block(2).centre_j},
                 {T, 100, LDEVICE_MAIN_SPINDLE_MODE, 0, 0, 0},
                 {M, 100, out(65, 1), 0, 0, 0},
                 {T, 100, LDEVICE_MAIN_SPINDLE_MODE, -1, 0, 0}});
  EXPECT_EQ(spindle_direction, 1);
}

TEST_F(LatheCommandBlocks, M19ErrorsBecomeAlarmBlocks) {
  struct row { uint32_t switches; char second; int32_t r; int16_t alarm; };
  const row rows[] = {
      {CS1_M19_SPINDLE_ORIENT, 'P', 100, ALARM_MULTIPLE_CODES},  // R with P
      {0, 0, 100, ALARM_FEATURE_DISABLED},                       // without M19 SPINDLE ORIENT.
      {CS1_M19_SPINDLE_ORIENT, 0, -100, ALARM_INVALID_R_IN_M19},  // negative R
  };
  for (const row& c : rows) {
    reset_motion_queue();
    // Removes the letters of the previous row; otherwise the P of the first row would still be
    // present in the last one.
    std::memset(block_word_counts, 0, sizeof block_word_counts);
    set_parameter_by_number(57, int32_t(c.switches));
    give('R', c.r);
    if (c.second) give(c.second, 10);
    clear_motion_block(0);
    dispatch_m_code(19);
    // Output 4 goes off before the words are checked, so each error leaves two blocks: that output
    // and then the alarm.
    expect_blocks({{M, 100, out(4, 0), 0, 0, 0}, {0, int16_t(-c.alarm), 0, 0, 0, 0}});
  }
}

TEST_F(LatheCommandBlocks, M154EngagesTheCAxis) {
  set_parameter_by_number(278, LCS3_C_AXIS_DRIVE);
  set_parameter_by_number(57, CS1_DISABLE_GEAR_BOX);
  set_parameter_by_number(PAR_SPINDLE_ORIENT_OFFSET, 40);
  set_parameter_by_number(LPAR_C_AXIS_ENG_DELAY_1, 0);
  set_parameter_by_number(LPAR_C_AXIS_ENG_DELAY_2, 0);
  dispatch_m_code(154);
  EXPECT_EQ(c_axis_engaged, 1);
  ASSERT_GE(queued(), 6);
  EXPECT_EQ(block(0).value, out(4, 0));
  EXPECT_EQ(block(1).value, LDEVICE_SPINDLE_ORIENT);
  // No angle is given, so the orientation is the bare offset of 40 steps.
  EXPECT_EQ(block(1).length_2, 40);
  EXPECT_EQ(block(1).kind[AXIS_C], 2);
  int16_t engage = -1;
  // The engage block is searched for because its place in the sequence is not fixed here; the
  // ASSERT below stops the test before -1 is used as an index.
  for (int16_t i = 0; i < queued(); ++i)
    if (block(i).letter == 'T' && block(i).value == LDEVICE_C_AXIS) engage = i;
  ASSERT_GE(engage, 0);
  EXPECT_EQ(block(engage).length_2, 1);
  EXPECT_EQ(block(queued() - 2).value, out(65, 0));
  EXPECT_EQ(block(queued() - 1).value, out(79, 0));
  // Without C AXIS DRIVE: 329.
  reset_motion_queue();
  c_axis_engaged = 0;
  set_parameter_by_number(278, 0);
  dispatch_m_code(154);
  EXPECT_EQ(pending_stop_code, ALARM_UNDEFINED_M_CODE);
  EXPECT_EQ(queued(), 0);
}

TEST_F(LatheCommandBlocks, M96ErrorsInTheirOrder) {
  struct row { bool p, decimal; int16_t comp; int32_t q; int16_t alarm; };
  // Each row removes just the error reported by the row before and keeps the later ones, so the
  // alarm shows which check comes first: missing P, decimal P, cutter compensation, then Q. The
  // last row puts 64 outside the range of Q.
  const row rows[] = {
      {false, false, 41, 99, ALARM_NO_P_CODE},
      {true, true, 41, 99, ALARM_INVALID_P_CODE_IN_CALL},
      {true, false, 41, 99, ALARM_COMMAND_IN_CUTTER_COMP},
      {true, false, 40, 64, ALARM_INVALID_Q_CODE},
  };
  for (const row& c : rows) {
    reset_motion_queue();
    std::memset(block_word_counts, 0, sizeof block_word_counts);
    if (c.p) give('P', 100);
    p_word_decimal_flag = c.decimal ? -1 : 0;
    modal_codes[GROUP_CUTTER_COMP] = c.comp;
    give('Q', c.q);
    dispatch_m_code(96);
    expect_blocks({{0, int16_t(-c.alarm), 0, 0, 0, 0}});
    // These errors travel only as blocks in the queue; the interpreter's own stop code stays 0.
    EXPECT_EQ(pending_stop_code, 0);
  }
  reset_motion_queue();
  p_word_decimal_flag = 0;
  give('Q', 3);
  dispatch_m_code(96);
  // P100 and compensation 40 are still set from the last row. Q3 is stored as 4, one more than
  // programmed.
  expect_blocks({{M, 96, 100, 4, 0, 0}});
}

TEST_F(LatheCommandBlocks, M31WithoutTheConveyor) {
  dispatch_m_code(31);
  EXPECT_EQ(pending_stop_code, ALARM_UNDEFINED_M_CODE);
  // Unlike the other undefined codes, M31 still queues its block, with the alarm number in the
  // value.
  expect_blocks({{M, RUN_CONVEYOR_FORWARD, ALARM_UNDEFINED_M_CODE, 0, 0, 0}});
}

TEST_F(LatheCommandBlocks, UserRelaysWithAndWithoutTheRelayBoard) {
  struct row { int32_t board; int16_t m; int32_t value; };
  set_parameter_by_number(PAR_RELAY_BANK_SELECT, 1);
  // M51 and M61 switch the same output on and off, 32 with the board and 24 without. Without it
  // M64 reaches 27, three above M51's output. A value of -1 marks a code that must be refused,
  // such as M55 without the board.
  const row rows[] = {{CS2_MCODE_RELAY_BOARD, 51, out(32, 1)}, {CS2_MCODE_RELAY_BOARD, 61, out(32, 0)},
                      {CS2_MCODE_RELAY_BOARD, 125, out(120, 1)}, {0, 51, out(24, 1)}, {0, 64, out(27, 0)},
                      {0, 121, out(108, 1)}, {0, 55, -1}, {0, 125, -1}};
  for (const row& c : rows) {
    reset_motion_queue();
    pending_stop_code = 0;
    set_parameter_by_number(209, c.board);
    clear_motion_block(0);
    dispatch_m_code(c.m);
    if (c.value < 0) {
      EXPECT_EQ(pending_stop_code, ALARM_UNDEFINED_M_CODE) << "M" << c.m;
      EXPECT_EQ(queued(), 0) << "M" << c.m;
    } else {
      expect_blocks({{M, 100, c.value, 0, 0, 0}});
    }
  }
}

TEST_F(LatheCommandBlocks, M143RefusedWhileTheSecondaryChuckIsOpen) {
  set_parameter_by_number(278, LCS3_SUBSPINDLE);
  set_parameter_by_number(LPAR_CHUCK_UNCLAMP_RPM, 2000);
  sub_spindle_running_direction = 1;
  set_setting(LSETTING_SS_CHUCK_CLAMPING, 0);
  write_output_relay_hw(LOUTPUT_SUB_SPINDLE_CHUCK, 1);  // open: setting 122 clamps with output 39 off
  // 3000 is above the 2000 allowed with an open chuck, so the speed is what makes this start
  // unacceptable.
  give('P', 3000);
  dispatch_m_code(143);
  EXPECT_TRUE(alarm_posted(ALARM_TOOL_UNCLAMPED));
  EXPECT_EQ(queued(), 0);
  // Clamped, the same start is queued.
  alarm_count = 0;
  write_output_relay_hw(LOUTPUT_SUB_SPINDLE_CHUCK, 0);
  dispatch_m_code(143);
  EXPECT_FALSE(alarm_posted(ALARM_TOOL_UNCLAMPED));
  EXPECT_GT(queued(), 0);
}

TEST_F(LatheCommandBlocks, SWordsByTheSelectedSpindle) {
  // With G50 the S is the speed limit: no block.
  block_axis_mask = gcode_present_bit;
  modal_codes[GROUP_NONMODAL] = 50;
  interpret_address_word('S', 1200);
  EXPECT_EQ(queued(), 0);
  block_axis_mask = 0;
  modal_codes[GROUP_NONMODAL] = -1;
  interpret_address_word('S', 1200);
  expect_blocks({{S, 100, 1200, 0, 0, 0}});
  reset_motion_queue();
  // 1200 lies below this limit and the main spindle's 4000, so both S blocks carry the programmed
  // speed unclamped and differ only in code, 100 or 101.
  set_parameter_by_number(LPAR_MAX_SUBSPINDLE_RPM, 3000);
  set_spindle_swap_mirror(1);  // G14: the spindle-swap word selects the secondary spindle
  interpret_address_word('S', 1200);
  expect_blocks({{S, 101, 1200, 0, 0, 0}});
  set_spindle_swap_mirror(0);
}

// --- every block complete at its commit ---

// Copies every record the moment the write index passes it, as the executor
// on the emulation thread may read it; a field written after the commit
// leaves the copy different from the record (and is a race under TSan).
struct commit_reader {
  std::atomic<bool> stop{false};
  std::vector<motion_block_rec> copies = std::vector<motion_block_rec>(motion_queue_size);
  std::thread thread{[this] {
    int16_t seen = 0;
    while (true) {
      // Read before the index on purpose. Once stop is seen, the index loaded next covers every
      // block committed before it was set, so the last pass drains the queue. The other way round,
      // the final blocks could be missed.
      const bool last = stop.load(std::memory_order_acquire);
      const int16_t w = motion_queue_write_index.load(std::memory_order_acquire);
      // Runs until equal, not while less, because the index wraps at motion_queue_size. Starting
      // from 0 means the reader must be created while the queue is still empty.
      for (; seen != w; seen = int16_t((seen + 1) % motion_queue_size)) std::memcpy(&copies[seen], &motion_queue[seen], sizeof(motion_block_rec));
      if (last) return;
    }
  }};
};

TEST_F(LatheCommandBlocks, EveryBlockIsCompleteWhenCommitted) {
  set_parameter_by_number(278, LCS3_LIVE_TOOLING | LCS3_SUBSPINDLE | LCS3_C_AXIS_DRIVE);
  set_parameter_by_number(209, LCS2_HPC_ENABLE | CS2_ENABLE_CHIP_CONVEYOR);
  set_parameter_by_number(57, CS1_M19_SPINDLE_ORIENT);
  set_parameter_by_number(LPAR_MAX_SUBSPINDLE_RPM, 3000);
  set_parameter_by_number(LPAR_LIVE_TOOL_STEPS, 4096);
  give('P', 90);
  give('Q', 3);
  modal_codes[GROUP_CUTTER_COMP] = 40;
  hpc_on = 1;
  commit_reader reader;
  for (int16_t m : {3, 4, 5, 8, 9, 14, 15, 19, 31, 36, 41, 42, 88, 89, 93, 96, 133, 135, 143, 145, 154, 155, 0, 30}) {
    // Clears the next free slot before each code, so that fields the builders do not write start
    // out blank.
    clear_motion_block(motion_queue_write_index.load());
    interpret_address_word('M', m);
  }
  interpret_address_word('S', 900);
  index_turret_to_tool(5);
  reader.stop.store(true, std::memory_order_release);
  // Only after the join may the copies be read here, since until then the other thread may still
  // be writing them.
  reader.thread.join();
  // The write index equals the number of blocks only as long as the queue has not wrapped, which
  // the comparison from slot 0 relies on.
  const int16_t n = queued();
  ASSERT_GT(n, 40);
  for (int16_t i = 0; i < n; ++i)
    EXPECT_EQ(std::memcmp(&reader.copies[i], &motion_queue[i], sizeof(motion_block_rec)), 0) << "block " << i;
}

}  // namespace
