// The skip and probe moves: every refusal they leave for the read-ahead (and
// that nothing is queued then), the measuring move each queues and the code
// the read-ahead waits for, and the measuring results taken at the sync
// point from the positions the skip-signal hook latched: G36 and G136 write
// the active work offset, G37 the tool length, G35 the tool diameter, with
// M75 supplying the references.
#include "moves_support.h"

#include "executive/alarm_numbers.h"
#include "executive/controller_registers.h"
#include "executive/mode_words.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/block_executor.h"
#include "interpreter/run_words.h"
#include "interpreter/skip_moves.h"
#include "offsets/offset_tables.h"

namespace {

// At 8 counts per 0.0001 in this is 250000 position units, the figure from which the G37 test
// works out its end point.
constexpr int32_t z_travel_counts = 2000000;  // 25 in

// The tests play the executor themselves: a block is read with run() or step(), probe_touches()
// stands in for the finished move, and finish_sync_point() or a further step() takes the
// measurement. That order matters, because the measurement depends on the wait code left by the
// block and on the latched skip state.
struct SkipMoves : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    set_setting(SETTING_COORDINATE_SYSTEM, 0);
    set_axis_parameter(KIND_MAX_TRAVEL, AXIS_Z, z_travel_counts);
    pending_stop_code = 0;
    sync_marker_wait.store(0);
    restart_mode = 0;
    const int32_t none[5] = {0, 0, 0, 0, 0};
    // The latch is global and outlives a test. Starting with the skip input off lets a test that
    // never calls probe_touches() measure from the machine position instead of an old touch.
    latch_skip_signal(none, 0);
  }
  // The refusal table sets both of these variables row by row, and a failed ASSERT leaves the test
  // in the middle of the loop, so they are put back here and not at the end of the test.
  void TearDown() override {
    restart_mode = 0;
    current_display = DISPLAY_PROGRAM;
    moves_test::TearDown();
  }

  static void step(int n) {
    // Ends early once the program has stopped the read-ahead, so n is an upper limit and may be
    // generous.
    for (int i = 0; i < n && read_ahead_running; ++i) run_read_ahead();
  }

  // The machine stands at x, y, z (units), as the controller reports it.
  static void machine_at(int32_t x, int32_t y, int32_t z) {
    // The registers hold counts while the tests speak in units of 0.0001 in, so each axis is
    // converted with its own scale.
    axis_position_regs[AXIS_X][0].store(units_to_counts(x, AXIS_X));
    axis_position_regs[AXIS_Y][0].store(units_to_counts(y, AXIS_Y));
    axis_position_regs[AXIS_Z][0].store(units_to_counts(z, AXIS_Z));
  }

  // The executor sends the measuring move (it negates the wait), the skip
  // input switched at the latched X Y Z, and the machine stopped there.
  static void probe_touches(int32_t x, int32_t y, int32_t z) {
    // A positive code means the measuring move is still outstanding, and the negated code tells
    // the sync point that it has been sent. 36 becomes -36, the value the test without a skip
    // signal stores by hand. A wait of 0 would stay 0, so the block must have been read first.
    sync_marker_wait.store(int16_t(-sync_marker_wait.load()));
    const int32_t at[5] = {x, y, z, 0, 0};
    latch_skip_signal(at, 1);
    machine_at(x, y, z);
  }

  // Records that move an axis (an H word also queues the offset selection's G record).
  static int moves_queued() {
    int n = 0;
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
      for (int a = 0; a < 10; ++a)
        if (motion_queue[s].kind[a] != 0) {
          // A record counts once however many of its axes move, so the X and Z of one G36 block
          // give 1.
          ++n;
          break;
        }
    return n;
  }

  // Reads the slot just before the write index, so it means something only after the block under
  // test has queued a record.
  static const motion_block_rec& last_record() {
    return motion_queue[previous_queue_slot(motion_queue_write_index.load())];
  }
};

// One block together with the modal codes, display and restart mode it is read under, and the
// alarm that must be left in pending_stop_code.
struct refusal_case {
  const char* block;
  int16_t cutter_comp, length_comp, display, restart;
  int16_t alarm;
};

constexpr int16_t P = DISPLAY_PROGRAM, GR = DISPLAY_GRAPHICS;

TEST_F(SkipMoves, RefusalsQueueNothing) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL skip and probe moves; the LATHE measuring codes have their own tests (gcode_dispatch_test_lathe)";
  // Rows that break two rules at once fix which alarm survives. G36 with 42 and 43 both active
  // reports the cutter compensation and not the length compensation, and G37 H1 without Z under 41
  // reports the missing word.
  const refusal_case cases[] = {
      {"G31 F10.", 40, 49, P, 0, ALARM_MISSING_AXIS_IN_SKIP},
      {"G31 X1. F10.", 41, 49, P, 0, ALARM_COMP_IN_SKIP},
      {"G31 X1. F10.", 40, 49, GR, 0, ALARM_SKIP_IN_GRAPHICS},
      {"G31 X1. F10.", 40, 49, P, -2, ALARM_SKIP_DURING_RESTART},
      {"G31 F10.", 42, 49, GR, -2, ALARM_MISSING_AXIS_IN_SKIP},  // the axis words are checked first
      {"G35 X1. F10.", 40, 49, P, 0, ALARM_D_REQUIRED_IN_G35},
      {"G35 X1. F10.", 40, 49, GR, 0, ALARM_SKIP_IN_GRAPHICS},
      {"G35 X1. D1 F10.", 40, 49, P, -1, ALARM_SKIP_DURING_RESTART},
      {"G35 D1 F10.", 40, 49, P, 0, ALARM_MISSING_AXIS_IN_SKIP},
      {"G36 X1. F10.", 40, 43, P, 0, ALARM_LENGTH_COMP_IN_G36},
      {"G136 Y1. F10.", 40, 44, P, 0, ALARM_LENGTH_COMP_IN_G36},
      {"G36 X1. F10.", 42, 43, P, 0, ALARM_COMP_IN_SKIP},
      {"G36 X1. F10.", 40, 49, P, -2, ALARM_SKIP_DURING_RESTART},
      {"G136 F10.", 40, 49, P, 0, ALARM_MISSING_AXIS_IN_SKIP},
      {"G37 Z0 F10.", 40, 43, P, 0, ALARM_MISSING_Z_OR_H_IN_G37},
      {"G37 H1 F10.", 40, 43, P, 0, ALARM_MISSING_Z_OR_H_IN_G37},
      {"G37 H1 Z0 X1. F10.", 40, 43, P, 0, ALARM_AXIS_OR_G49_IN_G37},
      {"G37 H1 Z0 B1. F10.", 40, 43, P, 0, ALARM_AXIS_OR_G49_IN_G37},
      {"G37 H1 Z0 F10.", 40, 49, P, 0, ALARM_AXIS_OR_G49_IN_G37},
      {"G37 H1 Z0 F10.", 40, 43, P, -2, ALARM_SKIP_DURING_RESTART},
      {"G37 Z0 F10.", 40, 43, P, -2, ALARM_SKIP_DURING_RESTART},  // a later failing check names the alarm
      {"G37 H1 Z0 F10.", 41, 43, P, 0, ALARM_COMP_IN_SKIP},     // and none of them moves Z
      {"G37 H1 Z0 F10.", 40, 43, GR, 0, ALARM_SKIP_IN_GRAPHICS},
      {"G37 H1 F10.", 41, 43, P, 0, ALARM_MISSING_Z_OR_H_IN_G37},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.block);
    // Queue, alarm and wait are cleared for each row, since a leftover from the row before could
    // pass for this row's result.
    reset_motion_queue();
    pending_stop_code = 0;
    sync_marker_wait.store(0);
    modal_codes[GROUP_CUTTER_COMP] = c.cutter_comp;
    modal_codes[GROUP_LENGTH_COMP] = c.length_comp;
    current_display = c.display;
    restart_mode = c.restart;
    // A refused block still returns 0 from run(); the refusal shows in pending_stop_code.
    ASSERT_EQ(run(c.block), 0);
    EXPECT_EQ(pending_stop_code, c.alarm);
    EXPECT_EQ(moves_queued(), 0);
    // A wait left behind here would hold the read-ahead for a measuring move that was never
    // queued.
    EXPECT_EQ(sync_marker_wait.load(), 0);
  }
}

struct queued_case {
  const char* block;
  int16_t length_comp;
  int16_t wait;  // the code the read-ahead waits for
};

// The wait code equals the G number of the block, which is how the sync point later knows which
// measurement to take.
TEST_F(SkipMoves, EachCodeQueuesOneSkipMoveAndWaitsForIt) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL skip and probe moves; the LATHE measuring codes have their own tests (gcode_dispatch_test_lathe)";
  const queued_case cases[] = {
      {"G31 X1. F10.", 49, 31},
      {"G35 Y-1. D1 F10.", 49, 35},
      {"G36 X1. Z-1. F10.", 49, 36},
      {"G136 X-1. F10.", 49, 136},
  };
  for (const queued_case& c : cases) {
    SCOPED_TRACE(c.block);
    reset_motion_queue();
    reset_modal_codes();
    // The previous row leaves its end point in axis_targets, so it is zeroed to let each row start
    // from the same place.
    std::memset(axis_targets, 0, sizeof axis_targets);
    pending_stop_code = 0;
    sync_marker_wait.store(0);
    // Set after reset_modal_codes() so that the row's own value stands.
    modal_codes[GROUP_LENGTH_COMP] = c.length_comp;
    ASSERT_EQ(run(c.block), 0);
    EXPECT_EQ(pending_stop_code, 0);
    ASSERT_GE(committed(), 1);
    const motion_block_rec& r = motion_queue[motion_queue_read_index.load()];
    // The record has code 1 for all four blocks; what tells them apart in this test is the wait
    // code checked below.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.flags & (BLOCK_EXACT_STOP | BLOCK_SKIP), BLOCK_EXACT_STOP | BLOCK_SKIP);
    EXPECT_EQ(sync_marker_wait.load(), c.wait);
  }
  // The programmed end point of the G136 move.
  EXPECT_EQ(motion_queue[motion_queue_read_index.load()].target[AXIS_X], -10000);
}

TEST_F(SkipMoves, G37MovesZAloneTowardsTheEndOfTravelInMachineCoordinates) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL skip and probe moves; the LATHE measuring codes have their own tests (gcode_dispatch_test_lathe)";
  modal_codes[GROUP_LENGTH_COMP] = 43;
  // The start point of the move, 1 in below zero, from which its length is worked out below.
  axis_targets[AXIS_Z] = -10000;
  ASSERT_EQ(run("G37 H1 Z0 F20."), 0);
  EXPECT_EQ(pending_stop_code, 0);
  ASSERT_EQ(moves_queued(), 1);
  const motion_block_rec& r = last_record();
  // 1 - 2000000 / 8 = -249999, one unit short of the full travel. The Z0 of the block is not the
  // end point; it enters the measurement later.
  const int32_t far_end = 1 - z_travel_counts / 8;  // 8 counts per 0.0001 in
  EXPECT_EQ(r.target[AXIS_Z], far_end);
  EXPECT_EQ(r.kind[AXIS_Z], 3);
  for (int16_t a : {AXIS_X, AXIS_Y, AXIS_A, AXIS_B}) EXPECT_EQ(r.kind[a], 0) << a;
  // From -10000 to -249999 is 239999 units, or 1919992 counts.
  EXPECT_EQ(r.value, (-10000 - far_end) * 8);
  EXPECT_EQ(r.radius, r.value);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.flags & (BLOCK_EXACT_STOP | BLOCK_SKIP | BLOCK_MACHINE), BLOCK_EXACT_STOP | BLOCK_SKIP | BLOCK_MACHINE);
  EXPECT_EQ(sync_marker_wait.load(), 37);
  // The machine coordinate flag stays with the record while the global switch is back at 0;
  // otherwise the next block would be taken in machine coordinates too.
  EXPECT_EQ(force_machine_coordinates, 0);
}

TEST_F(SkipMoves, G37WithoutFeedQueuesTheFeedAlarm) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL skip and probe moves; the LATHE measuring codes have their own tests (gcode_dispatch_test_lathe)";
  modal_codes[GROUP_LENGTH_COMP] = 43;
  // Empties the F word so that no feed rate from earlier is there for the block to use.
  block_word_values[letter_slot('F')] = 0;
  ASSERT_EQ(run("G37 H1 Z0"), 0);
  // Here the alarm is looked for in the queue, as a record whose code is the negated alarm number,
  // and not in pending_stop_code as for the refusals.
  EXPECT_EQ(last_record().code, -ALARM_NO_FEED_RATE);
  EXPECT_EQ(sync_marker_wait.load(), 0);
  EXPECT_EQ(force_machine_coordinates, 0);
}

// The touch at -5000 while moving in minus gives -5000 - 200 = -5200. The offset takes the
// opposite sign, 5200, less the shift of 300 in row 0, so 4900 goes into row 2, which is G55.
TEST_F(SkipMoves, G36WritesTheActiveWorkOffsetFromTheLatchedPosition) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  set_setting(SETTING_PROBE_OFFSET_X_PLUS, 100);
  set_setting(SETTING_PROBE_OFFSET_X_MINUS, 200);
  set_work_offset_axis_value(0, AXIS_X, 300);  // the G52 shift, taken off outside setting 33 = 1
  store_program({"G00 G90 G55 X0 Y0", "G36 X-1. F10.", "G00 X.5"});
  step(10);
  ASSERT_EQ(sync_marker_wait.load(), 36);  // waits for the move
  // The count must not grow over three more passes: G00 X.5 depends on the offset being measured,
  // and reading it early would place it with the old one.
  const int16_t queued = committed();
  step(3);
  EXPECT_EQ(committed(), queued);  // still waiting
  probe_touches(-5000, 0, 0);
  step(10);
  // Moving in minus: X- probe offset off the latched -0.5.
  EXPECT_EQ(work_offset_axis_value(2, AXIS_X), 5200 - 300);
  // The copy and the check word have to follow the table in the same step, or they would no longer
  // agree with the offset just written.
  EXPECT_EQ(work_offset_copy[2][AXIS_X], 5200 - 300);
  EXPECT_EQ(work_offset_axis_value(2, AXIS_Y), 0);  // no Y word
  EXPECT_EQ(axis_targets[AXIS_X] + axis_offsets[AXIS_X], 5000);  // the next block's X .5 in the new offset
  EXPECT_EQ(table_check_words[CHECK_OFFSETS], int16_t(~offset_tables_crc()));
}

TEST_F(SkipMoves, WithoutTheSkipSignalTheMachinePositionIsTheMeasurement) {
  modal_codes[GROUP_WORK_OFFSET] = 54;
  ASSERT_EQ(run("G36 Z-2. K.1 F10."), 0);
  // Marks the move as sent without latching a touch, so the skip input is still off from SetUp
  // when the sync point looks at it.
  sync_marker_wait.store(-36);
  machine_at(0, 0, -20000);  // the move ran to its end
  finish_sync_point();
  // The sign of the position is turned and the K word added: 20000 + 1000 = 21000.
  EXPECT_EQ(work_offset_axis_value(1, AXIS_Z), 20000 + 1000);
  EXPECT_EQ(axis_targets[AXIS_Z], -20000);
}

// The first side gives 8000 + 100 = 8100 and the second -6000 - 200 = -6200. Half their sum is
// 950, and the offset takes the opposite sign, as with G36.
TEST_F(SkipMoves, G136CentresBetweenTheM75SideAndThisOne) {
  if constexpr (is_lathe) GTEST_SKIP() << "M75 sets the probe reference in the MILL's M-code executor; the LATHE's M75 is its own";
  set_setting(SETTING_PROBE_OFFSET_X_PLUS, 100);
  set_setting(SETTING_PROBE_OFFSET_X_MINUS, 200);
  modal_codes[GROUP_WORK_OFFSET] = 54;
  ASSERT_EQ(run("G31 X1. F10."), 0);
  probe_touches(8000, 0, 0);
  finish_sync_point();  // measured X 0.81 (moving plus)
  ASSERT_EQ(run("M75"), 0);
  // Reading M75 is not enough: the reference is stored when the executor runs it, which the test
  // does by hand. The G31 result must have been taken at the sync point before this.
  execute_m_block(75);
  EXPECT_EQ(probe_reference_positions[AXIS_X], 8100);
  // Drops the records of the first side; the reference kept by M75 survives this.
  reset_motion_queue();
  ASSERT_EQ(run("G136 X-1. F10."), 0);
  probe_touches(-6000, 0, 0);
  finish_sync_point();  // measured X -0.62 (moving minus)
  // The centre lies at (0.81 - 0.62) / 2 = 0.095.
  EXPECT_EQ(work_offset_axis_value(1, AXIS_X), -950);
}

struct length_case {
  int16_t length_comp;
  int32_t work_z;     // G54 Z offset
  int32_t latched_z;  // where the tool setter switched
  const char* block;
  int32_t geometry;
};

TEST_F(SkipMoves, G37WritesTheLengthGeometryAndClearsTheWear) {
  // Under 43 the geometry is the work offset plus the latched Z less the Z word, so the second row
  // gives -50000 - 123456 - 10000 = -183456. Under 44 the sign is reversed.
  const length_case cases[] = {
      {43, 0, -123456, "G37 H3 Z0 F10.", -123456},
      {43, -50000, -123456, "G37 H3 Z1. F10.", -50000 - 123456 - 10000},
      {44, 0, -123456, "G37 H3 Z0 F10.", 123456},
  };
  for (const length_case& c : cases) {
    SCOPED_TRACE(c.block);
    reset_motion_queue();
    modal_codes[GROUP_WORK_OFFSET] = 54;
    modal_codes[GROUP_LENGTH_COMP] = c.length_comp;
    set_work_offset_axis_value(1, AXIS_Z, c.work_z);
    // A wear other than 0 makes the clearing visible. H3 is index 2, as the table counts from 0.
    set_tool_offset_axis_value(TOOL_LENGTH_WEAR, 2, 55);
    ASSERT_EQ(run(c.block), 0);
    // probe_touches() negates whatever is waiting, so the code has to be 37 before it is called.
    ASSERT_EQ(sync_marker_wait.load(), 37);
    probe_touches(0, 0, c.latched_z);
    finish_sync_point();
    EXPECT_EQ(tool_offset_axis_value(TOOL_LENGTH_GEOMETRY, 2), c.geometry);
    EXPECT_EQ(tool_offset_axis_value(TOOL_LENGTH_WEAR, 2), 0);
    EXPECT_EQ(sync_marker_wait.load(), 0);
  }
}

TEST_F(SkipMoves, G35MeasuresTheDiameterFromTheM75SkipPoint) {
  if constexpr (is_lathe) GTEST_SKIP() << "M75 sets the probe reference in the MILL's M-code executor; the LATHE's M75 is its own";
  set_setting(SETTING_TOOL_PROBE_WIDTH, 2000);
  ASSERT_EQ(run("G31 X1. F10."), 0);
  probe_touches(10000, 0, 0);
  finish_sync_point();
  execute_m_block(75);
  EXPECT_EQ(probe_skip_reference[AXIS_X], 10000);
  // The two touches at 10000 and -20000 lie 30000 apart, and the probe width of 2000 comes off,
  // which leaves a diameter of 28000 or a radius of 14000.
  struct { int16_t offset_measure; int32_t geometry; } cases[] = {
      {0, (30000 - 2000) / 2},  // a radius
      {1, 30000 - 2000},        // the offsets hold diameters
  };
  // The G31 and M75 are not repeated, so the second row also shows that a G35 leaves the reference
  // in place.
  for (const auto& c : cases) {
    reset_motion_queue();
    set_setting(SETTING_TOOL_OFFSET_MEASURE, c.offset_measure);
    set_tool_offset_axis_value(TOOL_DIAMETER_WEAR, 1, 77);
    ASSERT_EQ(run("G35 X-3. D2 F10."), 0);
    probe_touches(-20000, 0, 0);
    finish_sync_point();
    EXPECT_EQ(tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, 1), c.geometry);
    EXPECT_EQ(tool_offset_axis_value(TOOL_DIAMETER_WEAR, 1), 0);
  }
}

TEST_F(SkipMoves, HookFollowsInvertSkip) {
  const int32_t at[5] = {1, 2, 3, 4, 5};
  latch_skip_signal(at, 1);
  EXPECT_TRUE(skip_input_active());
  EXPECT_EQ(skip_positions[4], 5);
  // Changing the polarity after the latch makes the state already stored read as inactive.
  // Latching 1 again reads as active, so the hook's argument means skip on under either polarity.
  set_parameter_by_number(57, CS1_ENABLE_MACRO | CS1_INVERT_SKIP);
  EXPECT_FALSE(skip_input_active());
  latch_skip_signal(at, 1);
  EXPECT_TRUE(skip_input_active());
  latch_skip_signal(at, 0);
  EXPECT_FALSE(skip_input_active());
}

}  // namespace
