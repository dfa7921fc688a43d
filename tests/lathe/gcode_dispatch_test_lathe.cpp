// The LATHE's non-modal G-code dispatcher: the refusals it leaves in the stop
// code, G10 on both sides, the offset terms of G54-G59, G154, G50 and the T
// word on the interpreter and the executor side, G28/G29, the 31-slot room,
// the measuring codes, G187 and the G05 refusal of a zero spindle travel.
#include "../interpreter/moves_support.h"

#include <vector>

#include "executive/alarm_numbers.h"
#include "executive/check_words.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/controller_mailbox.h"
#include "executive/machine_parameters.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/modal_state.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/lathe_reset.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/program_run.h"
#include "lathe/control/spindle_io.h"
#include "interpreter/nonmodal_dispatch.h"
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets/offset_tables.h"

namespace {

struct LatheDispatch : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    directory_check_word = int16_t(~program_directory_crc());
    set_axis_parameter(KIND_SWITCHES, AXIS_X, LSW_DIAMETER_PRG);
    set_setting(SETTING_COORDINATE_SYSTEM, 0);
    set_parameter_by_number(57, CS1_ENABLE_MACRO);
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 12);
    for (int16_t r = 0; r < work_offset_row_count; ++r)
      for (int16_t a = 0; a < work_offset_axis_count; ++a) work_offset_table[r][a] = 0;
    for (int16_t a = 0; a < work_offset_axis_count; ++a) common_work_offset[a] = 0;
    for (int16_t c = 0; c < tool_offset_column_count; ++c)
      for (int16_t t = 0; t < tool_offset_count; ++t) tool_offset_table[c][t] = 0;
    for (auto& g : g92_offset) g = 0;
    reset_lathe_offset_words();
    reset_lathe_dispatch_words();
    modal_codes[GROUP_FEED_MODE] = 98;
    modal_codes[GROUP_CUTTER_COMP] = 40;
    modal_codes[GROUP_WORK_OFFSET] = 54;
    reset_offsets_from_tables();
    for (int16_t a = 0; a < 10; ++a) axis_targets[a] = axis_targets_previous[a] = 0;
    current_display = 1;
    pending_stop_code = 0;
    sync_marker_wait.store(0);
  }

  // The records committed since the queue was reset, but the block end records.
  static std::vector<motion_block_rec> records() {
    std::vector<motion_block_rec> out;
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
      if (motion_queue[s].letter != 'E') out.push_back(motion_queue[s]);
    return out;
  }
  // Carries out the 'G' records queued (the executor's side), in order.
  static void execute_g_records() {
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
      if (motion_queue[s].letter != 'G') continue;
      motion_queue_read_index.store(s);
      select_work_offset_code(motion_queue[s].code);
    }
    motion_queue_read_index.store(motion_queue_write_index.load());
  }
  // Runs a block and executes what it queued.
  static void run_and_execute(const std::string& line) {
    reset_motion_queue();
    ASSERT_EQ(run(line), 0) << line;
    ASSERT_EQ(pending_stop_code, 0) << line;
    execute_g_records();
    reset_motion_queue();
  }
};

// Refusals: the stop code is set and nothing is queued.
TEST_F(LatheDispatch, RefusalsLeaveTheStopCodeAndQueueNothing) {
  struct row {
    const char* block;
    int16_t comp;   // group 7 in force
    int16_t alarm;
  };
  const row rows[] = {
      {"G04", 40, ALARM_G04_WITHOUT_P},
      {"G10 L2 P7 X1.", 40, ALARM_INVALID_G10_CODE},
      {"G10 X1.", 40, ALARM_INVALID_G10_CODE},
      {"G10 L2 P1", 40, ALARM_INVALID_G10_CODE},
      {"G10 L20 P100 Z1.", 40, ALARM_INVALID_G10_CODE},
      {"G10 L3 P1 X1.", 40, ALARM_INVALID_G10_CODE},
      {"G10 L1 P51 Z1.", 40, ALARM_INVALID_G10_CODE},
      {"G10 L2 P1 X1. U1.", 40, LALARM_ARC_AXIS_CONFLICT},
      {"G10 L2 P1 Z1. W1.", 40, LALARM_ARC_AXIS_CONFLICT},
      {"G10 L10 P1 Z1. Q10", 40, ALARM_INVALID_Q_CODE},
      {"G10 L2 P1 X1.", 41, ALARM_COMP_WITH_G10},
      {"G103 P16", 40, ALARM_INVALID_P_CODE},
      {"G103 P5", 42, ALARM_COMP_WITH_G103},
      {"G65", 40, ALARM_NO_P_CODE},
      {"G31 X1.", 41, ALARM_COMP_IN_SKIP},
      {"G31", 40, ALARM_MISSING_AXIS_IN_SKIP},
      {"G35 X1.", 40, ALARM_D_REQUIRED_IN_G35},
      {"G37 Z-1.", 40, ALARM_MISSING_Z_OR_H_IN_G37},
      {"G37 X1. Z-1. H1", 40, ALARM_AXIS_OR_G49_IN_G37},
      {"G187 E2501", 40, ALARM_RANGE_ERROR},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.block);
    reset_motion_queue();
    pending_stop_code = 0;
    block_word_values[letter_slot('H')] = 0;
    modal_codes[GROUP_CUTTER_COMP] = r.comp;
    ASSERT_EQ(run(r.block), 0);
    EXPECT_EQ(pending_stop_code, r.alarm);
    EXPECT_EQ(records().size(), 0u);
    EXPECT_EQ(work_offset_copy[1][AXIS_X], 0);
  }
}

TEST_F(LatheDispatch, QuietCodesAndTheCyclePlaceholders) {
  // G103 without P clears the limit.
  lookahead_limit = 7;
  ASSERT_EQ(run("G103"), 0);
  EXPECT_EQ(lookahead_limit, 0);
  EXPECT_EQ(pending_stop_code, 0);
  // A code outside the table, and a cycle whose engine is not built, end at once with nothing queued.
  for (int16_t g : {7, 71, 72, 76}) {
    SCOPED_TRACE(g);
    reset_motion_queue();
    block_axis_mask = 0;
    multistep_code_state = 1;
    dispatch_nonmodal_gcode(g);
    EXPECT_EQ(multistep_code_state, 0);
    EXPECT_EQ(pending_stop_code, 0);
    EXPECT_EQ(records().size(), 0u);
  }
}

TEST_F(LatheDispatch, G10WritesTheInterpretersCopyAtOnceAndTheTableAtExecution) {
  struct row {
    const char* block;
    int16_t coordinate_system;  // setting 33
    int32_t negative;           // NEGATIVE WRK OFFSET
    int16_t type;               // the record's i_value
    int32_t index;              // j_value: row, or tool index
    int16_t column;             // tool column written, -1 a work offset
    int16_t axis;
    int32_t stored;             // the table entry after execution (tenths for X, Z)
    int32_t copy;               // the interpreter's copy (axis unit), work offsets only
  };
  const row rows[] = {
      {"G10 L2 P3 X1.", 0, 0, 2, 3, -1, AXIS_X, 50000, 5000},           // G56, X halved
      {"G10 L2 P1 Z1.2345", 0, 0, 2, 1, -1, AXIS_Z, 123450, 12345},
      {"G10 L2 P1 Z1.", 0, CS1_NEGATIVE_WORK_OFFSET, 2, 1, -1, AXIS_Z, -100000, -10000},
      {"G10 L20 P1 Z.5", 0, 0, 20, 7, -1, AXIS_Z, 50000, 5000},          // G154 P1, row 7
      {"G10 L10 P2 X1.", 0, 0, 10, 1, TOOL_X_GEOMETRY, 0, 50000, 0},     // geometry X is a radius
      {"G10 L11 P2 X1.", 0, 0, 11, 1, TOOL_X_WEAR, 0, 100000, 0},        // wear X stays on the diameter
      {"G10 P2 Z-.1", 0, 0, 1, 1, TOOL_Z_WEAR, 0, -10000, 0},            // no L: type 1
      {"G10 P55 X1.", 1, 0, 10, 4, TOOL_X_GEOMETRY, 0, 50000, 0},        // YASNAC: P55 is offset 5, type 10
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.block);
    SetUp();
    set_setting(SETTING_COORDINATE_SYSTEM, r.coordinate_system);
    set_parameter_by_number(57, CS1_ENABLE_MACRO | r.negative);
    ASSERT_EQ(run(r.block), 0);
    ASSERT_EQ(pending_stop_code, 0);
    const std::vector<motion_block_rec> q = records();
    ASSERT_GE(q.size(), 1u);  // P1 also queues the offset block of G54, the row in force
    EXPECT_EQ(q[0].letter, 'G');
    EXPECT_EQ(q[0].code, 10);
    EXPECT_EQ(q[0].centre_i, r.type);
    EXPECT_EQ(q[0].centre_j, r.index);
    EXPECT_EQ(sync_marker_wait.load(), SYNC_WAIT_FOR_STOP);
    if (r.column < 0) {
      EXPECT_EQ(work_offset_copy[r.index][r.axis], r.copy);
      EXPECT_EQ(work_offset_table[r.index][r.axis], 0);  // not before the executor reaches it
    }
    execute_g_records();
    if (r.column < 0) EXPECT_EQ(work_offset_table[r.index][r.axis], r.stored);
    else EXPECT_EQ(tool_offset_table[r.column][r.index], r.stored);
  }
}

TEST_F(LatheDispatch, G10OnTheWorkOffsetInForceQueuesItsOffsetBlock) {
  work_offset_table[1][AXIS_Z] = -200000;
  reset_offsets_from_tables();
  ASSERT_EQ(run("G10 L2 P1 Z-1."), 0);
  const std::vector<motion_block_rec> q = records();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].code, 10);
  EXPECT_EQ(q[0].feed_scale, -1);
  EXPECT_EQ(q[1].letter, 'G');
  EXPECT_EQ(q[1].code, 54);
  EXPECT_EQ(axis_offsets[AXIS_Z], 10000);  // the new row at once: -(-1.0)
}

// G54 then G57: the interpreter's total changes at once, the executor's when
// the offset block is reached.
TEST_F(LatheDispatch, WorkOffsetCodesChangeTheExecutorOnlyAtTheirBlock) {
  work_offset_table[1][AXIS_Z] = -100000;  // G54 Z -1.0
  work_offset_table[4][AXIS_Z] = -300000;  // G57 Z -3.0
  work_offset_table[4][AXIS_X] = -40000;   // G57 X -0.4 (radius)
  reset_offsets_from_tables();
  run_and_execute("G54");
  EXPECT_EQ(axis_offsets[AXIS_Z], 10000);
  EXPECT_EQ(work_offsets_in_effect[AXIS_Z], 10000);
  reset_motion_queue();
  ASSERT_EQ(run("G57 G00 Z0"), 0);
  EXPECT_EQ(axis_offsets[AXIS_Z], 30000);
  EXPECT_EQ(axis_offsets[AXIS_X], 4000);
  EXPECT_EQ(axis_targets[AXIS_Z], -30000);  // machine = program + offset row
  EXPECT_EQ(work_offsets_in_effect[AXIS_Z], 10000);
  execute_g_records();
  EXPECT_EQ(work_offsets_in_effect[AXIS_Z], 30000);
  EXPECT_EQ(work_offsets_in_effect[AXIS_X], 4000);
}

TEST_F(LatheDispatch, G154TakesRowsSevenOnAndRefusesPOutsideOneToNinetyNine) {
  work_offset_table[7][AXIS_Z] = -50000;
  reset_offsets_from_tables();
  for (const char* bad : {"G154 P0", "G154 P100", "G154"}) {
    SCOPED_TRACE(bad);
    reset_motion_queue();
    ASSERT_EQ(run(bad), 0);
    const std::vector<motion_block_rec> q = records();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].code, -ALARM_P_DEFINITION_ERROR);
  }
  for (const char* good : {"G154 P1", "G110"}) {
    SCOPED_TRACE(good);
    reset_offsets_from_tables();
    run_and_execute(good);
    EXPECT_EQ(axis_offsets[AXIS_Z], 5000);
    EXPECT_EQ(work_offsets_in_effect[AXIS_Z], 5000);
  }
  run_and_execute("G154 P1");
  EXPECT_EQ(g154_number, 1);
}

TEST_F(LatheDispatch, G50SetsThePositionSoTheCurrentPositionReadsTheValue) {
  work_offset_table[1][AXIS_X] = -20000;  // G54 X -0.2 (radius)
  reset_offsets_from_tables();
  axis_targets[AXIS_X] = 3000;
  axis_targets[AXIS_Z] = -7000;
  ASSERT_EQ(run("G50 X2. Z.5"), 0);
  EXPECT_EQ(axis_targets[AXIS_X] + axis_offsets[AXIS_X], 10000);  // 2.0 on the diameter: 1.0
  EXPECT_EQ(axis_targets[AXIS_Z] + axis_offsets[AXIS_Z], 5000);
  execute_g_records();
  EXPECT_EQ(work_offsets_in_effect[AXIS_X], axis_offsets[AXIS_X]);
  EXPECT_EQ(work_offsets_in_effect[AXIS_Z], axis_offsets[AXIS_Z]);
  // X with U is refused with an alarm block.
  reset_motion_queue();
  ASSERT_EQ(run("G50 X1. U1."), 0);
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records()[0].code, -ALARM_CONFLICTING_AXES);
}

// G50 S is the spindle speed limit from the block's execution on: both
// spindles' (a vertical turning centre keeps MAX SUBSPINDLE RPM for the
// other), and the main spindle's speed mode goes to the controller again
// unless the block runs under constant surface speed.
TEST_F(LatheDispatch, G50SLimitsTheSpindleSpeedWhenItIsExecuted) {
  struct row {
    const char* name;
    const char* line;
    int32_t switch4;
    int16_t css;
    int32_t limit, sub_limit;
    bool mode_sent;
  };
  const row rows[] = {
      {"G50 S1000", "G50 S1000", 0, 97, 1000, 1000, true},
      {"a vertical turning centre", "G50 S1000", LCS4_VERT_TURNING_CENTER, 97, 1000, 2500, true},
      {"under G96", "G50 S1200", 0, 96, 1200, 1200, false},
      {"without S the limits stay", "G50 X2.", 0, 97, 3000, 2800, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    set_parameter_by_number(PAR_MAX_SPINDLE_RPM, 3000);
    set_parameter_by_number(PAR_MAX_SP_RPM_LOW_GEAR, 3000);
    set_parameter_by_number(LPAR_MAX_SUBSPINDLE_RPM, 2500);
    set_parameter_by_number(315, r.switch4);
    spindle_speed_limit = 3000;
    subspindle_rpm_limit = 2800;
    modal_codes[GROUP_CONSTANT_SURFACE_SPEED] = r.css;
    controller_mailbox.command = -1;
    run_and_execute(r.line);
    EXPECT_EQ(spindle_speed_limit, r.limit);
    EXPECT_EQ(subspindle_rpm_limit, r.sub_limit);
    EXPECT_EQ(controller_mailbox.command == 15, r.mode_sent);
    if (r.mode_sent) EXPECT_EQ(controller_mailbox.tool, -1);
    controller_mailbox.pending.store(0);
    // A speed the executor sends from now on is held to the limit.
    EXPECT_EQ(clamp_lathe_spindle_speed(2000), r.limit < 2000 ? r.limit : 2000);
  }
  set_parameter_by_number(315, 0);
  modal_codes[GROUP_CONSTANT_SURFACE_SPEED] = 97;
}

// G14 swaps the spindles: the swap word's bit, not G14's own flag, selects
// the spindle of an S word, so a program stop (which clears the flag) leaves
// the secondary spindle selected until G15 or the mirror state's reset.
TEST_F(LatheDispatch, TheSpindleSwapWordSelectsTheSpindleOfAnSWord) {
  set_parameter_by_number(278, LCS3_SUBSPINDLE);
  set_parameter_by_number(LPAR_MAX_SUBSPINDLE_RPM, 2500);
  reset_motion_queue();
  ASSERT_EQ(run("G14"), 0);
  EXPECT_FALSE(main_spindle_selected());
  EXPECT_EQ(mirror_bits & mirror_bit(AXIS_Z), mirror_bit(AXIS_Z));
  g14_active = 0;  // as a program stop leaves it
  reset_motion_queue();
  ASSERT_EQ(run("S500"), 0);
  ASSERT_FALSE(records().empty());
  EXPECT_EQ(records().back().letter, 'S');
  EXPECT_EQ(records().back().code, SUB_SPINDLE_OUTPUT_CODE);
  ASSERT_EQ(run("G15"), 0);
  EXPECT_TRUE(main_spindle_selected());
  ASSERT_EQ(run("G14"), 0);
  reset_mirror_image();
  EXPECT_TRUE(main_spindle_selected());
  set_parameter_by_number(278, 0);
}

TEST_F(LatheDispatch, YasnacG50TChoosesTheToolShiftRow) {
  set_setting(SETTING_COORDINATE_SYSTEM, 1);
  tool_offset_table[TOOL_Z_GEOMETRY][0] = 20000;  // row 0 of the tool shifts: Z 0.2
  EXPECT_EQ(parse("G50 T51"), 0);
  EXPECT_EQ(tool_shift_index, 0);
  EXPECT_EQ(parse("G50 T12"), ALARM_INVALID_TOOL_OFFSET);
  ASSERT_EQ(run("G50 T51"), 0);
  EXPECT_EQ(interp_position_shift[AXIS_Z], 0);
  EXPECT_EQ(interp_yasnac_tool_shift[AXIS_Z], 2000);
}

// T0303: offset 3 becomes the tool term; the executor takes it at the offset block.
TEST_F(LatheDispatch, TWordSelectsItsOffsetNumber) {
  tool_offset_table[TOOL_Z_GEOMETRY][2] = -15000;  // tool 3 Z geometry -0.15
  tool_offset_table[TOOL_X_GEOMETRY][2] = -5000;   // X -0.05 radius
  tool_offset_table[TOOL_X_WEAR][2] = 2000;        // X wear 0.02 on the diameter
  ASSERT_EQ(run("T0303"), 0);
  EXPECT_EQ(tool_offset_number, 3);
  const std::vector<motion_block_rec> q = records();
  ASSERT_GE(q.size(), 1u);
  EXPECT_EQ(q[0].letter, 'G');
  EXPECT_EQ(q[0].code, 54);
  EXPECT_EQ(q[0].centre_j, 2);
  EXPECT_EQ(tool_offset_term[AXIS_Z], 1500);
  EXPECT_EQ(tool_offset_term[AXIS_X], 500 - 100);
  EXPECT_EQ(axis_offsets[AXIS_Z], 1500);
  EXPECT_EQ(exec_tool_term[AXIS_Z], 0);
  execute_g_records();
  EXPECT_EQ(exec_tool_term[AXIS_Z], 1500);
  EXPECT_EQ(active_offset_index_page, 2);
  EXPECT_EQ(work_offsets_in_effect[AXIS_Z], 1500);
  // The offset number of a T word: T of 100 or more modulo 100, at most 50.
  const int32_t words[][2] = {{303, 3}, {12, 12}, {150, 50}, {151, -ALARM_INVALID_TOOL_OFFSET}, {0, 0}};
  for (const auto& w : words) EXPECT_EQ(offset_from_t_word(w[0]), w[1]) << w[0];
}

TEST_F(LatheDispatch, G28HomesThroughTheIntermediatePointAndG29ReturnsThere) {
  // Without words: one machine-coordinate rapid of X..C to 0.
  ASSERT_EQ(run("G28"), 0);
  std::vector<motion_block_rec> q = records();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].code, 0);
  EXPECT_TRUE(q[0].flags & BLOCK_MACHINE);
  EXPECT_EQ(q[0].kind[AXIS_X], 2);
  EXPECT_EQ(q[0].kind[AXIS_Z], 2);
  // U0: X alone, through the point where it stands.
  reset_motion_queue();
  axis_targets[AXIS_X] = -12000;
  axis_targets[AXIS_Z] = -30000;
  ASSERT_EQ(run("G28 U0"), 0);
  q = records();
  ASSERT_GE(q.size(), 2u);
  const motion_block_rec& home = q.back();
  EXPECT_TRUE(home.flags & BLOCK_MACHINE);
  EXPECT_EQ(home.kind[AXIS_X], 2);
  EXPECT_EQ(home.target[AXIS_X], 0);
  EXPECT_EQ(home.kind[AXIS_Z], 0);
  EXPECT_EQ(g28_reference_flags[AXIS_X], -1);
  EXPECT_EQ(g28_reference_flags[AXIS_Z], 0);
  EXPECT_EQ(g28_intermediate_point[AXIS_X], -12000);
  // G29 goes back to the remembered point.
  reset_motion_queue();
  ASSERT_EQ(run("G29"), 0);
  q = records();
  ASSERT_EQ(q.size(), 2u);  // the machine-coordinate rapid, then the rapid of U, V and W where they stand
  EXPECT_EQ(q[0].target[AXIS_X], -12000);
  EXPECT_EQ(q[0].target[AXIS_Z], -30000);
  EXPECT_EQ(q[1].kind[AXIS_X], 0);
  EXPECT_EQ(q[1].kind[AXIS_U], 2);
}

TEST_F(LatheDispatch, ACodeWaitsForThirtyOneFreeSlotsAndLosesNothing) {
  // Fill the queue so that 31 more records would not fit under the limit.
  for (int16_t i = 0; i < queue_space_limit - lathe_dispatcher_room; ++i) {
    clear_motion_block(motion_queue_write_index.load());
    motion_queue[motion_queue_write_index.load()].letter = 'Z';
    commit_motion_block();
  }
  const int16_t filled = committed();
  ASSERT_EQ(parse("G28"), 0);
  multistep_code_state = 1;
  continue_multistep_code();
  EXPECT_EQ(multistep_code_state, 1);
  EXPECT_EQ(committed(), filled);
  retire_one();
  continue_multistep_code();
  EXPECT_EQ(committed(), filled);  // one retired, the home block queued
  const motion_block_rec& home = motion_queue[previous_queue_slot(motion_queue_write_index.load())];
  EXPECT_TRUE(home.flags & BLOCK_MACHINE);
  // The block's remaining words then want room for 32 records of their own:
  // the block waits past the code, which is not run again.
  EXPECT_GT(multistep_code_state, NONMODAL_DONE);
  retire_one();
  continue_multistep_code();
  EXPECT_GT(multistep_code_state, NONMODAL_DONE);
  retire_one();
  continue_multistep_code();
  EXPECT_EQ(multistep_code_state, 0);
  EXPECT_EQ(committed(), filled - 2);  // no second home block
}

TEST_F(LatheDispatch, MeasuringCodes) {
  // G31 in the graphics display.
  current_display = DISPLAY_GRAPHICS;
  ASSERT_EQ(run("G31 X1. F10."), 0);
  EXPECT_EQ(pending_stop_code, ALARM_SKIP_IN_GRAPHICS);
  EXPECT_EQ(records().size(), 0u);
  current_display = 1;
  // G31 queues one skip feed and waits for it.
  pending_stop_code = 0;
  reset_motion_queue();
  ASSERT_EQ(run("G31 Z-1. F10."), 0);
  EXPECT_EQ(pending_stop_code, 0);
  std::vector<motion_block_rec> q = records();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].flags & (BLOCK_SKIP | BLOCK_EXACT_STOP), BLOCK_SKIP | BLOCK_EXACT_STOP);
  EXPECT_EQ(sync_marker_wait.load(), 31);
  // G37 under G41 with everything else valid: the Z move is queued and the run stops with 376.
  pending_stop_code = 0;
  reset_motion_queue();
  modal_codes[GROUP_CUTTER_COMP] = 41;
  modal_codes[GROUP_LENGTH_COMP] = 43;
  ASSERT_EQ(run("G37 Z-1. H1 F10."), 0);
  EXPECT_EQ(pending_stop_code, ALARM_COMP_IN_SKIP);
  q = records();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].kind[AXIS_Z], 3);
  EXPECT_TRUE(q[0].flags & BLOCK_SKIP);
  EXPECT_TRUE(q[0].flags & BLOCK_MACHINE);
}

TEST_F(LatheDispatch, G187TakesEOrSetting85) {
  set_setting(SETTING_MAX_CORNER_ROUNDING, 300);
  ASSERT_EQ(run("G187"), 0);
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records()[0].code, 187);
  EXPECT_EQ(records()[0].feed, 300);
  reset_motion_queue();
  ASSERT_EQ(run("G187 E2500"), 0);
  EXPECT_EQ(records()[0].feed, 2500);
}

// Sound form: a G05 whose spindle travel comes out 0 is refused, never divided by.
TEST_F(LatheDispatch, G05WithoutSpindleTravelIsRefused) {
  set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 0);
  ASSERT_EQ(run("G05 R90. F1."), 0);
  std::vector<motion_block_rec> q = records();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].code, -LALARM_INVALID_ADDRESS_VALUE);
  // The other refusals queue their alarm blocks.
  reset_motion_queue();
  ASSERT_EQ(run("G05 F1."), 0);
  EXPECT_EQ(records()[0].code, -LALARM_MISSING_ADDRESS_CODE);
  reset_motion_queue();
  set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 4096);
  ASSERT_EQ(run("G05 R90. W-.1 F1."), 0);
  q = records();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].kind[AXIS_C], 14);
  EXPECT_EQ(q[0].spindle_distance, 1024);  // a quarter turn of 4096 counts
}

}  // namespace
