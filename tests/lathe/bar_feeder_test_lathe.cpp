// The bar feeders: G105's words and steps, the servo feeder's sequences and
// the short feeder's feed, run through the dispatcher with the executor's
// side played by the test (a sync is reached when the test says so), and
// the command executor on the lathe device driver.
#include <cstring>
#include <string>
#include <vector>

#include "../interpreter/moves_support.h"
#include "../support/lathe_device_driver.h"

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/execution.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_words.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/servo_power.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/bar_feeder_servo.h"
#include "lathe/devices/turret.h"
#include "screen/status_bar.h"

namespace {

constexpr int16_t B = 'b', E = 'E';

struct BarFeeder : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    directory_check_word = int16_t(~program_directory_crc());
    modal_codes[GROUP_CUTTER_COMP] = 40;
    for (int16_t a = 0; a < 10; ++a) axis_targets[a] = axis_targets_previous[a] = 0;
    current_display = 1;
    pending_stop_code = 0;
    sync_marker_wait.store(0);
    // The status word and the variables are battery-backed: a test starts on cleared cells.
    std::memset(bbu_array<uint8_t>(bbu::bar_feeder_status), 0, bbu::bar_feeder_tables_end - bbu::bar_feeder_status);
    reset_bar_feeder_words();
    reset_bar_feeder_command_words();
    reset_short_bar_words();
    reset_servo_bar_words();
    reset_servo_bar_move_words();
    machine_status_bits = 0;
    message_line_text[0] = 0;
    capture_axis = -1;
    capture_input = -1;
    set_parameter_by_number(PAR_BAR_FEEDER_TYPE, 0);
    set_parameter_by_number(315, LCS4_BRUSHLESS_BARFEEDER);
    set_parameter_by_number(57, CS1_ENABLE_MACRO);
    set_parameter_by_number(LPAR_PUSH_ROD_ZERO_POS, 0);
  }
  void TearDown() override {
    sync_marker_wait.store(0);
    set_parameter_by_number(315, 0);
    set_parameter_by_number(PAR_BAR_FEEDER_TYPE, 0);
  }

  // Parses a G105 block and runs its code steps; every sync is reached at
  // once unless hold_syncs. The blocks queued, but the block end records.
  std::vector<motion_block_rec> g105(const std::string& line, bool hold_syncs = false, int limit = 200) {
    reset_motion_queue();
    EXPECT_EQ(parse(line), 0) << line;
    multistep_code_state = 1;
    for (int i = 0; i < limit && multistep_code_state >= 1 && multistep_code_state < NONMODAL_DONE; ++i) {
      if (sync_marker_wait.load() != 0) {
        if (hold_syncs) break;
        sync_marker_wait.store(0);
      }
      dispatch_nonmodal_gcode(105);
    }
    return queued();
  }
  static std::vector<motion_block_rec> queued() {
    std::vector<motion_block_rec> out;
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
      out.push_back(motion_queue[s]);
    return out;
  }
  static bool has_alarm(const std::vector<motion_block_rec>& q, int16_t n) {
    for (const auto& r : q)
      if (r.code == -n) return true;
    return false;
  }
  // The blocks as letter/value pairs, alarm blocks as ('!', number).
  static std::vector<std::pair<int16_t, int32_t>> shape(const std::vector<motion_block_rec>& q) {
    std::vector<std::pair<int16_t, int32_t>> out;
    for (const auto& r : q) {
      if (r.code < 0) out.push_back({'!', -r.code});
      else if (r.letter == E) out.push_back({E, r.code});
      else out.push_back({r.letter, r.value});
    }
    return out;
  }
  // The V targets of the push rod moves, as push rod positions (V runs the other way).
  static std::vector<int32_t> rod_moves(const std::vector<motion_block_rec>& q) {
    std::vector<int32_t> out;
    for (const auto& r : q)
      if (r.letter == 0 && r.kind[AXIS_V] != 0) out.push_back(-r.target[AXIS_V]);
    return out;
  }
  static void set_cell(int32_t n, int32_t v) { set_bar_cell(n, v); }
  static void switches(int16_t loaded) {
    hold_script_input(LINPUT_BAR_PUSH_ROD_SWITCH, loaded);
    hold_script_input(LINPUT_BAR_LOAD_SWITCH, loaded);
    hold_emulated_inputs();
  }
  static std::string message() { return message_line_text; }
};

using sh = std::vector<std::pair<int16_t, int32_t>>;

// --- G105 words and steps ---

TEST_F(BarFeeder, G105WordsRefusedAndTakenAndTheStepsRunOn) {
  set_cell(3100, 12500);
  g105("G105 Q0 J1.5 K2. I3. P77");
  EXPECT_EQ(bar_feed_request.part_length, 15000);
  EXPECT_EQ(bar_feed_request.min_clamp, 20000);
  EXPECT_EQ(bar_feed_request.initial_push, 30000);
  EXPECT_EQ(bar_feed_request.p, 77);
  // An X word: 426 and the previous request stands; the G105 still ends.
  auto q = g105("G105 X1. J4.");
  EXPECT_TRUE(has_alarm(q, ALARM_SERVO_BAR_ILLEGAL_CODE));
  EXPECT_EQ(bar_feed_request.part_length, 15000);
  EXPECT_EQ(multistep_code_state, 0);
  // Without J the variable's value.
  g105("G105 Q13");
  EXPECT_EQ(bar_feed_request.part_length, 12500);
  EXPECT_EQ(bar_feed_request.p, -1);
  // R: a negative angle and an R without M19 SPINDLE ORIENT.
  q = g105("G105 Q13 R-10.");
  EXPECT_TRUE(has_alarm(q, ALARM_INVALID_R_IN_M19));
  set_parameter_by_number(57, CS1_ENABLE_MACRO);
  q = g105("G105 Q13 R90.");
  EXPECT_TRUE(has_alarm(q, ALARM_FEATURE_DISABLED));
  EXPECT_EQ(bar_feed_request.orient_given, 1);
  set_parameter_by_number(57, CS1_ENABLE_MACRO | CS1_M19_SPINDLE_ORIENT);
  q = g105("G105 Q13 R90.");
  EXPECT_FALSE(has_alarm(q, ALARM_FEATURE_DISABLED));
}

TEST_F(BarFeeder, InGraphicsOnlyTheMarkersAndSyncsAreQueuedAndTheCodeEndsWithStepTen) {
  for (int16_t type : {0, 2}) {
    set_parameter_by_number(PAR_BAR_FEEDER_TYPE, type);
    current_display = DISPLAY_GRAPHICS;
    const auto q = g105("G105 Q0");
    EXPECT_EQ(shape(q), (sh{{E, 100}, {B, 15}, {B, 15}, {E, 100}})) << type;
    EXPECT_EQ(multistep_code_state, 0) << "the dispatcher finishes the block words after step 10";
    EXPECT_EQ(bar_feeder_status.load(), 0);
  }
}

TEST_F(BarFeeder, TheGraphicsRunReachesABarFeederSync) {
  current_display = DISPLAY_GRAPHICS;
  reset_motion_queue();
  queue_bar_feeder_sync();
  ASSERT_EQ(sync_marker_wait.load(), 1);
  simulate_word_block();
  EXPECT_EQ(sync_marker_wait.load(), 0);
  current_display = 1;
}

TEST_F(BarFeeder, AG105WaitsAtEachSyncUntilTheExecutorReachesIt) {
  const auto q = g105("G105 Q11", true);
  EXPECT_EQ(shape(q), (sh{{E, 100}, {B, 15}}));
  EXPECT_EQ(sync_marker_wait.load(), 1);
  EXPECT_EQ(multistep_code_state, 2);
  // Command 15 reached: the word clears and the steps go on.
  EXPECT_EQ(execute_bar_feeder_command(BAR_CMD_SYNC), 1);
  EXPECT_EQ(sync_marker_wait.load(), 0);
}

TEST_F(BarFeeder, TheServoFeedersQCodes) {
  // Q11/Q12 bump the gear motor; Q20 is refused with 426 and the G105 ends.
  EXPECT_EQ(shape(g105("G105 Q11")), (sh{{E, 100}, {B, 15}, {B, 14}, {B, 4}, {B, 13}, {B, 15}, {E, 100}}));
  EXPECT_EQ(shape(g105("G105 Q12")), (sh{{E, 100}, {B, 15}, {B, 14}, {B, 5}, {B, 13}, {B, 15}, {E, 100}}));
  for (const char* line : {"G105 Q20", "G105 Q13"}) {
    EXPECT_EQ(shape(g105(line)), (sh{{E, 100}, {B, 15}, {'!', 426}, {B, 15}, {E, 100}})) << line;
    EXPECT_EQ(multistep_code_state, 0) << line;
  }
}

TEST_F(BarFeeder, ShortFeederAirCodesAndOtherQCodesPassThrough) {
  set_parameter_by_number(PAR_BAR_FEEDER_TYPE, 2);
  lathe_device_driver d;
  g105("G105 Q13");
  EXPECT_EQ(read_output_bank2(LOUTPUT_BAR_FEEDER_PUSH), 1);
  EXPECT_EQ(bar_feed_request.air_off_tick.load(), 0);
  tick_count.store(777);
  g105("G105 Q14");
  EXPECT_EQ(read_output_bank2(LOUTPUT_BAR_FEEDER_PUSH), 0);
  EXPECT_EQ(bar_feed_request.air_off_tick.load(), 777);
  EXPECT_EQ(shape(g105("G105 Q7")), (sh{{E, 100}, {B, 15}, {B, 15}, {E, 100}}));
}

TEST_F(BarFeeder, ANestedCutoffCallQueues443AndTheReturnResumesTheG105) {
  bar_feeder_status.store(BAR_STATUS_G105 | BAR_STATUS_CUTOFF_CALL);
  call_stack_depth = 1;
  multistep_code_state = 3;
  track_cutoff_subprogram(cutoff_subprogram_call);
  EXPECT_EQ(multistep_code_state, 0);
  EXPECT_EQ(bar_feeder_status.load(), BAR_STATUS_G105 | BAR_STATUS_CUTOFF_RUN);
  // The subprogram's own G105 P calls again.
  reset_motion_queue();
  bar_feeder_status.fetch_or(BAR_STATUS_CUTOFF_CALL);
  call_stack_depth = 2;
  track_cutoff_subprogram(cutoff_subprogram_call);
  EXPECT_TRUE(has_alarm(queued(), ALARM_SERVO_BAR_ALREADY_NESTED));
  // Back from the first call: the G105 goes on at its step.
  bar_feeder_status.store(BAR_STATUS_G105 | BAR_STATUS_CUTOFF_RUN);
  call_stack_depth = 0;
  track_cutoff_subprogram(cutoff_subprogram_return);
  EXPECT_EQ(multistep_code_state, 0) << "the second call's step (0) was the one kept";
  EXPECT_EQ(modal_codes[GROUP_NONMODAL], 105);
  EXPECT_EQ(read_ahead_state, READ_INTERPRET);
  EXPECT_EQ(bar_feeder_status.load(), BAR_STATUS_G105 | BAR_STATUS_CUTOFF_CALL);
  call_stack_depth = 0;
}

// --- servo feeder ---

TEST_F(BarFeeder, ServoFeedRefusalsAndJobLimits) {
  // No end-of-bar switch position: 423 with the markers and syncs only.
  EXPECT_EQ(shape(g105("G105 Q0")), (sh{{E, 100}, {B, 15}, {'!', 423}, {B, 15}, {E, 100}}));
  // Neither length nor reference: 425 for Q1.
  set_cell(BAR_VAR_EOB, 400000);
  auto q = g105("G105 Q1");
  EXPECT_TRUE(has_alarm(q, ALARM_SERVO_BAR_LENGTH_UNKNOWN));
  EXPECT_EQ(multistep_code_state, 0);
  // Three bars of three run and none loaded: the job stops with "Max. Bars Done".
  set_cell(BAR_VAR_MAX_BARS, 3);
  set_cell(BAR_VAR_BARS_RUN, 3);
  switches(0);
  q = g105("G105 Q0 J1.");
  EXPECT_EQ(message(), "Max. Bars Done");
  EXPECT_EQ(multistep_code_state, 0);
  EXPECT_EQ(bar_feeder_status.load(), 0);
  struct row { int32_t max_bars, bars, max_parts, parts, max_length, length; int16_t limit; };
  for (const row& c : {row{3, 4, 0, 0, 0, 0, 441}, row{3, 3, 0, 0, 0, 0, 0}, row{0, 9, 5, 5, 0, 0, 933},
                       row{0, 0, 5, 4, 100, 100, 442}, row{0, 0, 0, 0, 100, 99, 0}}) {
    set_cell(BAR_VAR_MAX_BARS, c.max_bars);
    set_cell(BAR_VAR_BARS_RUN, c.bars);
    set_cell(BAR_VAR_MAX_PARTS, c.max_parts);
    set_cell(BAR_VAR_PARTS_RUN, c.parts);
    set_cell(BAR_VAR_MAX_LENGTH, c.max_length);
    set_cell(BAR_VAR_LENGTH_RUN, c.length);
    EXPECT_EQ(check_servo_bar_job_limits(), c.limit) << c.max_bars << " " << c.bars << " " << c.parts;
  }
}

TEST_F(BarFeeder, APushMovesToTheReferenceLessTheBarThenByTheLength) {
  set_cell(BAR_VAR_REF, 300000);
  set_cell(BAR_VAR_LENGTH, 100000);
  set_cell(BAR_VAR_MIN_RETRACT, 150000);
  set_parameter_by_number(LPAR_MAX_RETRACT_POS, 180000);
  set_parameter_by_number(LPAR_MIN_RETRACT_DIST, 1000);
  struct row { int32_t length; std::vector<int32_t> moves; };
  // d = 200000; the last move from the push rod's position (0 here) minus 1000, not beyond 150000.
  for (const row& c : {row{200, {200000, 200200, -1000}}, row{5000, {200000, 204750, 205000, -1000}}}) {
    reset_motion_queue();
    set_cell(BAR_VAR_LENGTH, 100000);
    while (push_servo_bar(c.length, 2) == 0) sync_marker_wait.store(0);
    EXPECT_EQ(rod_moves(queued()), c.moves) << c.length;
    EXPECT_EQ(get_bar_cell(BAR_VAR_LENGTH), 100000 - c.length);
    set_cell(BAR_VAR_PARTS_RUN, 0);
  }
  // A bar longer than the reference allows: 446 and busy off.
  reset_motion_queue();
  set_cell(BAR_VAR_LENGTH, 400000);
  while (push_servo_bar(200, 1) == 0) sync_marker_wait.store(0);
  EXPECT_TRUE(has_alarm(queued(), ALARM_SERVO_BAR_TOO_LONG));
  EXPECT_TRUE(rod_moves(queued()).empty());
}

TEST_F(BarFeeder, AMeasureTrippedAtTheApproachIsTooLongAndOneNeverTrippedIsOutOfBars) {
  set_cell(BAR_VAR_EOB, 400000);
  set_parameter_by_number(LPAR_MEASURE_BAR_INC, 0);  // 0: straight to the far end
  set_parameter_by_number(LPAR_V_MAX_TRAVEL, 0);
  // Tripped already when the approach is reached.
  reset_motion_queue();
  int16_t r = 0;
  for (int i = 0; i < 20 && (r = measure_servo_bar(100000, 1)) == 0; ++i) {
    sync_marker_wait.store(0);
    capture_axis = -1;  // the switch fires during the approach
    capture_input = -1;
  }
  EXPECT_TRUE(has_alarm(queued(), ALARM_SERVO_BAR_TOO_LONG));
  // Never tripped: the far end, then 448 and the capture disarmed.
  reset_motion_queue();
  measure_servo_bar(0, 0);
  for (int i = 0; i < 20 && measure_servo_bar(100000, 1) == 0; ++i) {
    sync_marker_wait.store(0);
    if (i == 1) capture_axis = 7, capture_input = 30;  // the executor reached the M93 block
  }
  const auto q = queued();
  EXPECT_TRUE(has_alarm(q, ALARM_SERVO_BAR_OUT_OF_BARS));
  EXPECT_FALSE(has_alarm(q, ALARM_SERVO_BAR_TOO_LONG));
  EXPECT_EQ(capture_axis, -1);
  // Approach at EOB - (length + 0.1 in), then the far end.
  const auto moves = rod_moves(q);
  ASSERT_GE(moves.size(), 2u);
  EXPECT_EQ(moves[0], 400000 - 101000);
}

TEST_F(BarFeeder, AFiredCaptureGivesTheBarLength) {
  set_cell(BAR_VAR_EOB, 400000);
  set_parameter_by_number(LPAR_MEASURE_BAR_INC, 5000);
  int16_t r = 0;
  for (int i = 0; i < 50 && (r = measure_servo_bar(100000, 1)) == 0; ++i) {
    sync_marker_wait.store(0);
    if (i == 1) capture_axis = 7, capture_input = 30;  // the executor reached the M93 block
    if (i == 4) {  // the switch trips on the way: V stood at -350000
      capture_axis = capture_input = -1;
      capture_integer_word = -350000;
    }
  }
  EXPECT_EQ(r, 1);
  EXPECT_EQ(get_bar_cell(BAR_VAR_LENGTH), 400000 - 350000);
}

// --- short feeder ---

struct ShortBarFeeder : BarFeeder {
  void SetUp() override {
    BarFeeder::SetUp();
    set_parameter_by_number(PAR_BAR_FEEDER_TYPE, 2);
    set_cell(3100, 10000);   // J 1 in
    set_cell(3102, 20000);   // K 2 in
    set_cell(3109, 120000);  // a 12 in bar
    set_cell(3110, 120000);
    set_cell(3111, 100000);  // X stop 1 in
    set_cell(3112, 300000);  // Z stop 3 in
  }
};

TEST_F(ShortBarFeeder, AZeroValueQueues932AndTheG105RunsOn) {
  for (int32_t n : {3100, 3102, 3109}) {
    const int32_t keep = get_bar_cell(n);
    set_cell(n, 0);
    const auto q = g105("G105 Q0");
    EXPECT_EQ(shape(q), (sh{{E, 100}, {B, 15}, {'!', 932}, {B, 15}, {E, 100}})) << n;
    EXPECT_EQ(multistep_code_state, 0);
    set_cell(n, keep);
  }
}

TEST_F(ShortBarFeeder, AFeedGoesToTheStopOpensPushesBacksOffAndCloses) {
  axis_targets[AXIS_X] = 20000;  // axis units: 0.0001 in
  axis_targets[AXIS_Z] = 50000;
  set_cell(3105, -7);  // a negative clearance becomes 0.05 in
  const auto q = g105("G105 Q0");
  EXPECT_EQ(get_bar_cell(3105), 500);
  std::vector<std::pair<char, int32_t>> moves;
  for (const auto& r : q) {
    if (r.letter != 0 || r.code != 0) continue;
    if (r.kind[AXIS_X]) moves.push_back({'X', r.target[AXIS_X]});
    if (r.kind[AXIS_Z]) moves.push_back({'Z', r.target[AXIS_Z]});
  }
  // Z stays (5 in is beyond the stop + J), X to the stop, Z 0.03 in off the stop, then back by J less the clearance.
  EXPECT_EQ(moves, (std::vector<std::pair<char, int32_t>>{{'X', 10000}, {'Z', 30300}, {'Z', 39500}}));
  EXPECT_EQ(get_bar_cell(3110), 110000);
  EXPECT_EQ(get_bar_cell(3106), 1);
  EXPECT_EQ(get_bar_cell(3104), 1);
  EXPECT_EQ(bar_feed_request.short_feeding, 0);
}

TEST_F(ShortBarFeeder, TheEndOfTheBar) {
  // REMAINING = K + J still feeds; one less stops with "End Of Bar".
  struct row { int32_t remaining; bool stops; };
  for (const row& c : {row{30000, false}, row{29999, true}}) {
    set_cell(3110, c.remaining);
    message_line_text[0] = 0;
    g105("G105 Q0");
    EXPECT_EQ(message() == "End Of Bar", c.stops) << c.remaining;
    EXPECT_EQ(get_bar_cell(3110), c.stops ? c.remaining : c.remaining - 10000) << c.remaining;
  }
  // The end-of-bar switch seen during the feed: a 1.9999 in part goes on, a 2 in part stops after clamping.
  for (int32_t j : {19999, 20000}) {
    bar_feed_request.end_of_bar_seen = 0;
    set_cell(3100, j);
    set_cell(3110, 120000);
    set_cell(3104, 3);
    message_line_text[0] = 0;
    reset_motion_queue();
    ASSERT_EQ(parse("G105 Q0"), 0);
    multistep_code_state = 1;
    for (int i = 0; i < 200 && multistep_code_state >= 1 && multistep_code_state < NONMODAL_DONE; ++i) {
      sync_marker_wait.store(0);
      if (bar_feed_request.short_feeding) bar_feed_request.end_of_bar_seen = 1;  // the watch saw input 31
      dispatch_nonmodal_gcode(105);
    }
    const bool stops = j >= 20000;
    EXPECT_EQ(message() == "End Of Bar", stops) << j;
    EXPECT_EQ(get_bar_cell(3110), stops ? 120000 : 120000 - j) << j;
    EXPECT_EQ(get_bar_cell(3104), stops ? 0 : 4) << j;
    if (!stops) {
      // The next feed finds the end of the bar seen and stops before it opens the chuck.
      message_line_text[0] = 0;
      g105("G105 Q0");
      EXPECT_EQ(message(), "End Of Bar");
      EXPECT_EQ(get_bar_cell(3110), 0);
    }
  }
}

TEST_F(ShortBarFeeder, Q2TakesTheStopFromTheTurretAndFeedsANewBar) {
  axis_targets[AXIS_X] = 15000;
  axis_targets[AXIS_Z] = 30000;  // Z 3.0 in
  set_cell(3112, 0);
  set_cell(3110, 50000);
  g105("G105 Q2");
  EXPECT_FLOAT_EQ(get_bar_feeder_variable(3112), 3.0f);
  EXPECT_FLOAT_EQ(get_bar_feeder_variable(3111), 1.5f);
  EXPECT_EQ(get_bar_cell(3110), 120000 - 10000) << "a new bar, then one part fed";
}

TEST_F(ShortBarFeeder, JobEndChecksInOrder) {
  struct row { int32_t job, done, remaining; int16_t eob_switch; int16_t result; int32_t remaining_after; };
  lathe_device_driver d;
  for (const row& c : {row{5, 5, 120000, 0, 933, 120000}, row{0, 5, 29999, 0, 934, 29999},
                       row{0, 0, 120000, 1, 934, 0}, row{5, 4, 120000, 0, 0, 120000}}) {
    parse("G105 Q0");
    parse_g105_words();
    set_cell(3103, c.job);
    set_cell(3106, c.done);
    set_cell(3110, c.remaining);
    d.set_input(LINPUT_BAR_END_OF_BAR, c.eob_switch);
    EXPECT_EQ(check_short_bar_job_end(), c.result) << c.job << " " << c.done << " " << c.remaining;
    EXPECT_EQ(get_bar_cell(3110), c.remaining_after);
  }
}

// --- the command executor on the device driver ---

struct BarCommands : BarFeeder {
  lathe_device_driver d;
  int16_t run(int16_t command) {
    return d.run([](int32_t c) { return execute_bar_feeder_command(int16_t(c)); }, command, -1, 5000);
  }
  void SetUp() override {
    BarFeeder::SetUp();
    set_parameter_by_number(LPAR_GEAR_MOTOR_TIMEOUT, 100);
    set_parameter_by_number(LPAR_GEAR_MOTOR_SETTLE, 10);
    set_parameter_by_number(LPAR_GEARMOTOR_BUMP_TIME, 20);
    set_parameter_by_number(LPAR_EXTENDED_PUSH_TIME, 30);
  }
};

TEST_F(BarCommands, GearMotorCommandsFollowTheirSwitchesOrTimeOut) {
  // Command 1: load-rod direction; the push rod switch, then the load switch.
  d.when(LOUTPUT_DEVICE_MOTOR_A, 1, LINPUT_BAR_PUSH_ROD_SWITCH, 1, 5);
  d.when(LOUTPUT_DEVICE_MOTOR_A, 1, LINPUT_BAR_LOAD_SWITCH, 1, 5);
  EXPECT_EQ(run(1), 1);
  EXPECT_EQ(bar_feeder_status.load() & BAR_STATUS_COMMAND_1, 0);
  EXPECT_EQ(read_output(LOUTPUT_DEVICE_MOTOR_A), 0);
  // Command 0 with the switches that never go off: 452 after the timeout, the motor stopped, the status bit kept.
  d.responders.clear();
  d.set_inputs({{LINPUT_BAR_PUSH_ROD_SWITCH, 1}, {LINPUT_BAR_LOAD_SWITCH, 1}});
  EXPECT_EQ(run(0), -ALARM_SERVO_BAR_GEARMOTOR_TIMEOUT);
  EXPECT_EQ(d.pass, 1 + 100);  // the start, then the timeout's calls
  EXPECT_NE(bar_feeder_status.load() & BAR_STATUS_COMMAND_0, 0);
  EXPECT_EQ(read_output(LOUTPUT_DEVICE_MOTOR_B), 0);
  // Command 1 whose load switch never comes: 428.
  d.set_inputs({{LINPUT_BAR_PUSH_ROD_SWITCH, 0}, {LINPUT_BAR_LOAD_SWITCH, 0}});
  d.when(LOUTPUT_DEVICE_MOTOR_A, 1, LINPUT_BAR_PUSH_ROD_SWITCH, 1, 5);
  EXPECT_EQ(run(1), -ALARM_SERVO_BAR_LOAD_SWITCH);
  // An exchange with the end-of-bar switch on is refused.
  d.set_input(LINPUT_BAR_END_OF_BAR, 1);
  EXPECT_EQ(run(2), -ALARM_SERVO_BAR_EOB_SWITCH_ON);
  EXPECT_EQ(run(3), -ALARM_SERVO_BAR_EOB_SWITCH_ON);
}

TEST_F(BarCommands, BumpsBusySyncAndTheExtendedPush) {
  EXPECT_EQ(run(BAR_CMD_GEAR_BUMP_ROD), 1);
  EXPECT_EQ(d.pass, 1 + 20);
  EXPECT_EQ(run(BAR_CMD_BUSY_ON), 1);
  EXPECT_EQ(bar_feeder_busy(), BAR_FEEDER_BUSY_BIT);
  EXPECT_EQ(run(BAR_CMD_BUSY_OFF), 1);
  EXPECT_EQ(bar_feeder_busy(), 0);
  sync_marker_wait.store(1);
  EXPECT_EQ(run(BAR_CMD_SYNC), 1);
  EXPECT_EQ(sync_marker_wait.load(), 0);
  EXPECT_EQ(run(BAR_CMD_EXTEND_PUSHER), 1);
  EXPECT_EQ(read_output(LOUTPUT_BAR_EXTEND_PUSHER), 1);
  EXPECT_EQ(run(BAR_CMD_EXTENDED_PUSH_END), 1);
  EXPECT_GE(d.pass, 30);
  EXPECT_EQ(read_output(LOUTPUT_BAR_EXTEND_PUSHER), 0);
  EXPECT_EQ(run(7), -ALARM_SERVO_BAR_SEQUENCE);
}

TEST_F(BarCommands, ThePurgeWaitsForTheAirToHaveBeenOffLongEnough) {
  switch_bar_feeder_air_on();
  EXPECT_EQ(run(BAR_CMD_PURGE), 1);
  EXPECT_EQ(d.pass, 1 + 2500) << "the air was on: a full purge";
  EXPECT_EQ(read_output(LOUTPUT_BAR_FEEDER_PUSH), 0);
  switch_bar_feeder_air_off();
  d.tick([] {}, 1000);
  EXPECT_EQ(run(BAR_CMD_PURGE), 1);
  EXPECT_NEAR(d.pass, 1500, 1) << "what is left of the 2500 ticks";
  d.tick([] {}, 3000);
  EXPECT_EQ(run(BAR_CMD_PURGE), 1);
  EXPECT_EQ(d.pass, 1) << "long enough off: done at once";
}

TEST_F(BarCommands, Interlocks) {
  set_parameter_by_number(278, LCS3_CHK_BARFEED_STATUS | LCS3_CHK_BF_SPIND_ILOCK);
  struct row { int16_t fault, eob, rpm; int16_t alarm; };
  for (const row& c : {row{1, 0, 0, ALARM_BAR_FEEDER_FAULT}, row{0, 1, 9, 0}, row{0, 1, -10, ALARM_BAR_FEEDER_SPINDLE_INTERLOCK},
                       row{0, 1, 10, ALARM_BAR_FEEDER_SPINDLE_INTERLOCK}}) {
    alarm_count = 0;
    d.set_inputs({{LINPUT_BAR_PUSH_ROD_SWITCH, c.fault}, {LINPUT_BAR_END_OF_BAR, c.eob}});
    d.set_spindle_speed(c.rpm);
    check_bar_feeder_interlocks();
    EXPECT_EQ(alarm_count > 0 ? alarm_list[0] : 0, c.alarm) << c.fault << " " << c.eob << " " << c.rpm;
  }
  set_parameter_by_number(278, 0);
}

// A servo Q0 feed with no bar loaded runs to its end with the machine played
// by the test: the gear motor's switches answer its outputs (driver
// responders on inputs 27 and 28), the push rod follows its V moves, and the
// capture fires where the rod meets the new bar's end at the end-of-bar
// switch. The feed exchanges the bar, measures it, then pushes I.
TEST_F(BarCommands, AServoFeedWithoutABarRunsToItsEnd) {
  set_axis_parameter(KIND_RATIO, AXIS_V, 10000);
  compute_axis_unit_scales();
  set_parameter_by_number(LPAR_V_MAX_TRAVEL, units_to_counts(450000, AXIS_V));
  ASSERT_EQ(get_servo_bar_max_position(), 450000);
  set_parameter_by_number(LPAR_MEASURE_BAR_INC, 5000);
  set_parameter_by_number(LPAR_MAX_RETRACT_POS, 250000);
  set_parameter_by_number(LPAR_MIN_RETRACT_DIST, 1000);
  set_parameter_by_number(LPAR_EXTENDED_PUSH_TIME, 5);
  set_cell(BAR_VAR_PART_LENGTH, 10000);
  set_cell(BAR_VAR_INITIAL_PUSH, 5000);
  set_cell(BAR_VAR_MIN_CLAMP, 20000);
  set_cell(BAR_VAR_EOB, 400000);
  set_cell(BAR_VAR_REF, 300000);
  set_cell(BAR_VAR_LONGEST, 130000);
  set_cell(BAR_VAR_MIN_RETRACT, 150000);
  constexpr int32_t new_bar = 120000, trips_at = 400000 - new_bar;
  // Command 3 (the exchange): push rod switch on, load switch on and off; then the load-rod run ends on the load switch.
  d.when(LOUTPUT_DEVICE_MOTOR_B, 1, LINPUT_BAR_PUSH_ROD_SWITCH, 1, 2);
  d.when(LOUTPUT_DEVICE_MOTOR_B, 1, LINPUT_BAR_LOAD_SWITCH, 1, 4);
  d.when(LOUTPUT_DEVICE_MOTOR_B, 1, LINPUT_BAR_LOAD_SWITCH, 0, 6);
  d.when(LOUTPUT_DEVICE_MOTOR_A, 1, LINPUT_BAR_LOAD_SWITCH, 1, 3);
  reset_motion_queue();
  ASSERT_EQ(parse("G105 Q0"), 0);
  multistep_code_state = 1;
  std::vector<int32_t> rod;
  std::vector<int16_t> commands, alarms;
  for (int pass = 0; pass < 500 && multistep_code_state >= 1 && multistep_code_state < NONMODAL_DONE; ++pass) {
    if (sync_marker_wait.load() == 0) dispatch_nonmodal_gcode(105);
    // The executor and the machine: every block queued so far, in order.
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
      motion_queue_read_index.store(next_queue_slot(s));
      const motion_block_rec& r = motion_queue[s];
      if (r.code < 0) alarms.push_back(int16_t(-r.code));
      if (r.letter == 'M' && r.code == 93) capture_axis = 7, capture_input = 30;
      if (r.letter == B) {
        commands.push_back(int16_t(r.value));
        ASSERT_EQ(d.run([](int32_t c) { return execute_bar_feeder_command(int16_t(c)); }, r.value, -1, 5000), 1)
            << "command " << r.value;
      }
      if (r.letter == 0 && r.kind[AXIS_V] != 0) {
        rod.push_back(-r.target[AXIS_V]);
        d.set_axis_position(AXIS_V, units_to_counts(r.target[AXIS_V], AXIS_V));
        if (capture_axis == 7 && -r.target[AXIS_V] >= trips_at) {
          capture_integer_word = -trips_at;  // V where input 31 came on
          capture_axis = capture_input = -1;
        }
      }
    }
  }
  EXPECT_EQ(multistep_code_state, 0);
  EXPECT_TRUE(alarms.empty()) << alarms.front();
  EXPECT_EQ(get_bar_cell(BAR_VAR_LENGTH), new_bar - 5000) << "measured, then pushed by I";
  EXPECT_EQ(get_bar_cell(BAR_VAR_BARS_RUN), 1);
  EXPECT_EQ(get_bar_cell(BAR_VAR_PARTS_RUN), 1);
  EXPECT_EQ(bar_feeder_busy(), 0);
  EXPECT_EQ(bar_feeder_status.load(), 0);
  // Far end and zero for the exchange, the approach 0.1 in short of the
  // longest bar, 0.5 in steps until the switch, then the push of I from
  // REF - BAR = 180000 and the retract to MIN RETRACT.
  EXPECT_EQ(rod, (std::vector<int32_t>{450000, 0, 269000, 274000, 279000, 284000, 180000, 184750, 185000, 150000}));
  // Commands: the G105's sync; busy on and the feed's two syncs; the change's busy on and sync; the
  // exchange (6, 22, 3); the measure's syncs and one per step; the feed's sync; the push's two; busy
  // off; the G105's last sync.
  EXPECT_EQ(commands, (std::vector<int16_t>{15, 14, 15, 15, 14, 15, 6, 22, 3, 15, 15, 15, 15, 15, 15, 15, 15, 13, 15}));
}

}  // namespace
