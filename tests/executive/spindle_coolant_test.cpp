// Spindle blocks and their running checks, gear and speed limits, tool usage
// and life, the manual spindle waits, and the through-spindle coolant chains,
// executor and key sequence.
#include <gtest/gtest.h>

#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "executive/block_builders.h"
#include "executive/cycle_state.h"
#include "executive/devices/coolant.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_parser.h"
#include "interpreter/motion_queue.h"
#include "program/second_edit.h"
#include "machine_fixture.h"
#include "offsets/tool_life.h"

namespace {

// Advances tick_count in the background and lets the test set inputs at
// chosen ticks, as the board would while the control waits on the tick.
// The tick moves on once the control has passed through its pause since the
// last one, so the control sees every tick and every input change at the
// tick it was made, however late its thread runs on a loaded machine (a
// ticker of its own would run on meanwhile and a wait would seem longer, or
// end in a timeout the control never saw coming). A control that makes no
// pass for a long while gets its tick all the same.
struct scripted_ticker {
  std::function<void(int32_t)> script;
  std::atomic<bool> run{true};
  std::thread thread;
  explicit scripted_ticker(std::function<void(int32_t)> s) : script(std::move(s)) {
    thread = std::thread([this] {
      using clock = std::chrono::steady_clock;
      uint32_t seen = wait_pause_passes.load();
      clock::time_point last = clock::now();
      while (run.load()) {
        const uint32_t passes = wait_pause_passes.load();
        if (passes != seen || clock::now() - last > std::chrono::milliseconds(500)) {
          seen = passes;
          last = clock::now();
          const int32_t t = tick_count.fetch_add(1) + 1;
          script(t);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  ~scripted_ticker() {
    run.store(false);
    thread.join();
  }
};

struct Spindle : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    reset_motion_queue();
    reset_abort_word.store(0);  // a RESET left by an earlier test would end the spindle waits
    ticks_per_second = 50;
  }
  static void input(int16_t n, int16_t on) {
    const uint32_t bit = 1u << (31 - input_bit_map[n]);
    if (on) input_word.fetch_or(bit);
    else input_word.fetch_and(~bit);
  }
  // The records queued from slot from on, as "M65.1", "T10158", "M88:7", "S1200", "A199".
  static std::vector<std::string> queued_from(int16_t from) {
    std::vector<std::string> out;
    for (int16_t s = from; s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
      motion_block_rec& r = motion_queue[s];
      if (r.code < 0) out.push_back("A" + std::to_string(-r.code));
      else if (r.letter == 'M' && r.code == TSC_STEP_CODE) out.push_back("M88:" + std::to_string(r.value));
      else if (r.letter == 'M') out.push_back("M" + std::to_string(r.value / 256) + "." + std::to_string(r.value % 256));
      else if (r.letter == 'T' && r.value == 180) out.push_back("T" + std::to_string(block_parameter_a(r)));
      else out.push_back(std::string(1, char(r.letter)) + std::to_string(r.value));
    }
    return out;
  }
};

using list = std::vector<std::string>;

TEST_F(Spindle, SpindleBlocksQueueTheRunningCheckWhereTheSpindleMustStop) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  struct {
    const char* name;
    int16_t direction_before, code;
    list want;
    int16_t direction_after;
  } rows[] = {
      {"M03 from reverse", -1, 3, {"M66.0", "T10158", "M65.1", "T10158"}, 1},
      {"M03 from stop", 0, 3, {"M66.0", "M65.1", "T10158"}, 1},
      {"M04 from forward", 1, 4, {"M65.0", "T10158", "M66.1", "T10158"}, -1},
      {"M04 from stop", 0, 4, {"M65.0", "M66.1", "T10158"}, -1},
      {"M05", 1, 5, {"M65.0", "M66.0", "T10158"}, 0},
  };
  for (const auto& r : rows) {
    spindle_direction = r.direction_before;
    const int16_t from = motion_queue_write_index.load();
    run_spindle_command(r.code);
    EXPECT_EQ(queued_from(from), r.want) << r.name;
    EXPECT_EQ(spindle_direction, r.direction_after) << r.name;
  }
}

TEST_F(Spindle, PendingCheckIsQueuedOnceBeforeTheNextMove) {
  spindle_check_pending = -1;
  const int16_t from = motion_queue_write_index.load();
  flush_pending_sync_block();
  flush_pending_sync_block();
  EXPECT_EQ(queued_from(from), (list{"T10158"}));
  EXPECT_EQ(spindle_check_pending, 0);
}

// Under G96 (modal group 13 at 96) a move after a drilling rapid queues the
// spindle check; after a drilling feed, or outside G96, nothing is queued.
TEST_F(Spindle, ConstantSurfaceSpeedChecksAfterARapid) {
  struct {
    int16_t group_13, last_move_was_feed;
    bool queued;
  } rows[] = {{96, 0, true}, {96, 1, false}, {97, 0, false}, {-1, 0, false}};
  for (const auto& row : rows) {
    modal_codes[GROUP_CONSTANT_SURFACE_SPEED] = row.group_13;
    last_move_was_feed = row.last_move_was_feed;
    spindle_check_pending = 0;
    const int16_t from = motion_queue_write_index.load();
    flush_pending_sync_block();
    EXPECT_EQ(queued_from(from), row.queued ? list{"T10158"} : list{}) << row.group_13 << " " << row.last_move_was_feed;
  }
  modal_codes[GROUP_CONSTANT_SURFACE_SPEED] = -1;
  last_move_was_feed = 0;
}

TEST_F(Spindle, SpeedWordChoosesTheGearAtTheChangeSpeed) {
  parameter(PAR_HIGH_LOW_GEAR_CHANGE, 1000);
  parameter(PAR_MAX_SPINDLE_RPM, 8000);
  parameter(PAR_MAX_SP_RPM_LOW_GEAR, 2000);
  struct {
    int32_t speed;
    int32_t m_word;  // 0 none
    int16_t gear;
    int32_t queued;
  } rows[] = {
      {1000, 0, 42, 1000},   // exactly the change speed: high gear
      {999, 0, 41, 999},
      {5000, 0, 42, 5000},
      {3000, 41, 0, 3000},   // the block's own M41 keeps the speed's high gear from being chosen
      {500, 42, 0, 500},
      {9000, 0, 42, 8000},   // high gear's maximum
  };
  for (const auto& r : rows) {
    gear_state = 0;
    block_word_counts[letter_slot('M')] = r.m_word ? 1 : 0;
    block_word_values[letter_slot('M')] = r.m_word;
    const int16_t from = motion_queue_write_index.load();
    queue_spindle_speed_word(r.speed);
    EXPECT_EQ(gear_state, r.gear) << r.speed;
    EXPECT_EQ(queued_from(from).back(), "S" + std::to_string(r.queued)) << r.speed;
  }
}

TEST_F(Spindle, NegativeSpeedQueuesBlock199ButGivenNowPostsAlarm199) {
  const int16_t from = motion_queue_write_index.load();
  EXPECT_EQ(limit_spindle_speed(-5), 0);
  EXPECT_EQ(queued_from(from), (list{"A199"}));
  EXPECT_FALSE(alarm_listed(ALARM_NEGATIVE_RPM));
  EXPECT_EQ(clamp_spindle_speed(-5), 0);
  EXPECT_TRUE(alarm_listed(ALARM_NEGATIVE_RPM));
  EXPECT_EQ(queued_from(from).size(), 1u);
}

TEST_F(Spindle, LowGearLimitsTheSpeed) {
  parameter(PAR_MAX_SPINDLE_RPM, 8000);
  parameter(PAR_MAX_SP_RPM_LOW_GEAR, 2000);
  gear_state = 41;
  EXPECT_EQ(limit_spindle_speed(3000), 2000);
  gear_state = 42;
  EXPECT_EQ(limit_spindle_speed(3000), 3000);
  EXPECT_EQ(limit_spindle_speed(9000), 8000);
}

TEST_F(Spindle, ToolLifeLeftInPercent) {
  struct {
    int16_t tool, limit, count, want;
  } rows[] = {
      {5, 30, 10, 67},   // 100 - 333 / 10
      {5, 30, 40, 0},    // not -33
      {5, 0, 40, 100},   // no limit
      {200, 30, 10, 100},  // tool 200 has counts and limits but no life limit in force
  };
  for (const auto& r : rows) {
    tool_in_spindle.store(r.tool);
    tool_usage_limits[r.tool - 1] = r.limit;
    tool_usage_counts[r.tool - 1] = r.count;
    int16_t limit = -1, percent = -1;
    get_tool_life_percent(&limit, &percent);
    EXPECT_EQ(percent, r.want) << r.tool << " " << r.count;
  }
}

TEST_F(Spindle, ToolUsageCountWrapsAndExpiresAtItsLimit) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe counts its turret changes in its own form (turret sequences tests)";
  tool_in_spindle.store(7);
  tool_usage_counts[6] = 32767;
  tool_usage_limits[6] = 0;
  EXPECT_EQ(count_tool_usage(), 1);
  EXPECT_EQ(tool_usage_counts[6], 0);
  EXPECT_EQ(tool_change_count, 1);
  EXPECT_EQ(tool_life_expired, 0);
  tool_usage_limits[6] = 2;
  count_tool_usage();
  EXPECT_EQ(tool_life_expired, 0);
  count_tool_usage();
  EXPECT_EQ(tool_usage_counts[6], 2);
  EXPECT_EQ(tool_life_expired, -1);
  EXPECT_EQ(tool_life_limit, 2);
  // A change the tool-changer keys made uncounted is skipped once.
  uncounted_tool_change = -1;
  count_tool_usage();
  EXPECT_EQ(tool_usage_counts[6], 2);
  EXPECT_EQ(uncounted_tool_change, 0);
  // Side-mount changers report the expiry.
  parameter(PAR_TOOL_CHANGER_TYPE, 10);
  uncounted_tool_change = -1;
  EXPECT_EQ(count_tool_usage(), -1);
}

TEST_F(Spindle, EmptySpindleCountsNothingAndIsNotExpired) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe counts its turret changes in its own form (turret sequences tests)";
  tool_in_spindle.store(0);
  // The two bytes before the table (the tool-group count's padding) hold a pattern.
  int16_t* before = tool_usage_counts - 1;
  *before = 0x7FFF;
  tool_life_expired = -1;
  EXPECT_EQ(count_tool_usage(), 1);
  EXPECT_EQ(*before, 0x7FFF);
  EXPECT_EQ(tool_change_count, 0);
  EXPECT_EQ(tool_life_expired, 0);
}

TEST_F(Spindle, ToolIsClampedOnlyWhenTheDrawBarAndTheReleaseOutputAgree) {
  struct {
    int16_t open, closed, release, tsc;
    int16_t want;
  } rows[] = {
      {0, 1, 0, 0, -1}, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 3, -1},  // closed input not tested during TSC
      {0, 1, 1, 0, 0},
  };
  for (const auto& r : rows) {
    input(INPUT_DRAW_BAR_OPEN, r.open);
    input(INPUT_DRAW_BAR_CLOSED, r.closed);
    write_output_relay_hw(OUTPUT_UNCLAMP_TOOL, r.release);
    tsc_step = r.tsc;
    EXPECT_EQ(is_tool_clamped(), r.want) << r.open << r.closed << r.release << r.tsc;
  }
}

// While SECOND EDIT copies are kept, a manual function (CYCLE START among
// them) may run only where the run stands still at a stop it goes on from: a
// single-block stop or a program stop (M00, M01).
TEST_F(Spindle, ManualFunctionWithSecondEditCopiesOnlyAtAStop) {
  struct {
    const char* name;
    int16_t copies, running, single_block, state;
    int16_t want;
  } rows[] = {
      {"no copies, idle", 0, 0, 0, EXEC_RUNNING, -1},
      {"copies, idle", -1, 0, 0, EXEC_RUNNING, 0},
      {"copies, running", -1, 1, 0, EXEC_RUNNING, 0},
      {"copies, single-block stop", -1, 1, -1, EXEC_RUNNING, -1},
      {"copies, program stop", -1, 1, 0, EXEC_PROGRAM_STOP, -1},
      {"copies, feed hold", -1, 1, 0, EXEC_FEED_HOLD, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    second_edit_flag = r.copies;
    cycle_running = r.running;
    single_block_stop.store(r.single_block);
    execution_state.store(r.state);
    EXPECT_EQ(manual_function_allowed(), r.want);
  }
  second_edit_flag = 0;
  cycle_running = 0;
  single_block_stop.store(0);
  execution_state.store(EXEC_RUNNING);
}

// The manual spindle from the keys waits on the tick; the inputs change as
// the board would report them.
TEST_F(Spindle, ManualStopReachedOnlyAfterTheDelayPostsSpindleTurning) {
  parameter(PAR_MIN_SPIN_DELAY_TIME, 100);   // 5 ticks
  parameter(PAR_MAX_SPIN_DELAY_TIME, 1000);  // 50 ticks
  struct {
    int32_t stops_at;
    bool alarm;
  } rows[] = {{30, false}, {70, true}};
  for (const auto& r : rows) {
    tick_count.store(0);
    alarm_count = 0;
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 1);
    input(INPUT_SPINDLE_STOPPED, 1);  // input 83 reads 1: turning
    commanded_spindle_direction = 0;
    {
      scripted_ticker board([&](int32_t t) {
        if (t == r.stops_at) input(INPUT_SPINDLE_STOPPED, 0);
      });
      apply_manual_spindle_command();
    }
    EXPECT_EQ(alarm_listed(ALARM_SPINDLE_TURNING), r.alarm) << r.stops_at;
  }
}

TEST_F(Spindle, ReversalFromTheKeysWaitsTwiceTheLimit) {
  parameter(PAR_MIN_SPIN_DELAY_TIME, 100);   // 5 ticks
  parameter(PAR_MAX_SPIN_DELAY_TIME, 1000);  // 50 ticks
  struct {
    int16_t before_output;  // 0 stopped, else the output on
    int16_t direction_before, commanded;
    int32_t waits;
  } rows[] = {
      {OUTPUT_DRIVE_SPINDLE_FORWARD, 1, 4, 105},
      {0, 0, 4, 55},
  };
  for (const auto& r : rows) {
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
    if (r.before_output) write_output_relay_hw(r.before_output, 1);
    spindle_direction = r.direction_before;
    spindle_speed_word.store(500);  // still turning forward: never at speed in reverse
    commanded_spindle_direction = r.commanded;
    tick_count.store(0);
    int32_t ended = 0;
    {
      scripted_ticker board([](int32_t) {});
      apply_manual_spindle_command();
      ended = tick_count.load();
    }
    EXPECT_GE(ended, r.waits) << r.waits;
    EXPECT_LT(ended, r.waits + 40) << r.waits;  // a stop of 55 ticks is told from one of 105
    EXPECT_FALSE(alarm_listed(ALARM_SPINDLE_TURNING));
    EXPECT_EQ(read_output(OUTPUT_DRIVE_SPINDLE_REVERSE), 1);
    EXPECT_EQ(spindle_direction, -1);
  }
}

// --- through-spindle coolant ---

struct Coolant : Spindle {
  void SetUp() override {
    Spindle::SetUp();
    set_setting(SETTING_COOLANT_OVERRIDE, 1);
  }
  // Runs the queued step blocks from slot from one by one, as the executor reaches them.
  static void execute_from(int16_t from) {
    for (int16_t s = from; s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
      motion_queue_read_index.store(s);
      execute_tsc_step();
    }
  }
};

TEST_F(Coolant, ChainsOfEachKind) {
  struct {
    int16_t kind;
    list want;
    int16_t on_after;
  } rows[] = {
      {4, {"M88:7", "M88:1", "M88:5", "M88:3"}, 1},
      {0, {"M88:17", "M88:18", "M88:4", "M88:0"}, 0},
      {1, {"M88:10"}, 0},
      {3, {"M88:16", "M88:14", "M88:10"}, 0},
  };
  for (const auto& r : rows) {
    tsc_on = -5;
    const int16_t from = motion_queue_write_index.load();
    queue_through_spindle_coolant(r.kind, 1);
    EXPECT_EQ(queued_from(from), r.want) << r.kind;
    EXPECT_EQ(tsc_on, r.on_after) << r.kind;
  }
}

TEST_F(Coolant, M88WhileOnAndM89WhileOffSkipTheirChains) {
  parameter(PAR_TSC_PISTON_SEAT, 500);
  struct {
    int16_t kind, step_before;
  } rows[] = {{4, 3}, {0, 0}};
  for (const auto& r : rows) {
    output_word.store(0);
    tsc_step = r.step_before;
    const int16_t from = motion_queue_write_index.load();
    queue_through_spindle_coolant(r.kind, 1);
    execute_from(from);
    EXPECT_EQ(tsc_step, r.step_before) << r.kind;
    EXPECT_EQ(output_word.load(), 0u) << r.kind;  // no pump, piston or spindle output switched
  }
}

TEST_F(Coolant, StepBlockWhileCoolantIsLockedOffPostsAlarm363) {
  set_setting(SETTING_COOLANT_OVERRIDE, 0);
  const int16_t from = motion_queue_write_index.load();
  queue_through_spindle_coolant(4, 1);
  execute_from(from);
  EXPECT_TRUE(alarm_listed(ALARM_COOLANT_LOCKED_OFF));
  EXPECT_EQ(tsc_step, 0);
}

TEST_F(Coolant, PressureReturningInShortBurstsEndsTheKeySequenceWithAlarm151) {
  manual_tsc_state = 1;
  int16_t step = 5;
  int32_t t = 0;
  for (; t <= 3100 && step == 5; ++t) {
    tick_count.store(t);
    input(INPUT_LOW_TSC_PRESSURE, t % 5 == 4 ? 1 : 0);  // pressure for 4 ticks, then low for one
    step = run_manual_tsc_step(step);
  }
  EXPECT_EQ(step, 21);
  EXPECT_GE(t, 3000);
  EXPECT_TRUE(alarm_listed(ALARM_LOW_TSC_PRESSURE));
  EXPECT_EQ(tsc_step, 21);
  EXPECT_EQ(manual_tsc_state, 3);
}

TEST_F(Coolant, SteadyPressureMovesTheKeySequenceOnToTheSpindle) {
  manual_tsc_state = 1;
  int16_t step = 5;
  int32_t t = 0;
  for (; t < 100 && step == 5; ++t) {
    tick_count.store(t);
    step = run_manual_tsc_step(step);
  }
  EXPECT_EQ(step, 3);
  EXPECT_EQ(t, 6);  // armed at 0; the pressure held until the 5-tick check passed at 5
  EXPECT_EQ(read_output(OUTPUT_TSC_PUMP), 1);
}

TEST_F(Coolant, MonitorStopStepsPurgeAndReleaseThePiston) {
  parameter(PAR_TSC_PISTON_SEAT, 500);
  parameter(PAR_TSC_CLNT_LINE_PURGE, 200);  // 10 ticks
  write_output_relay_hw(OUTPUT_TSC_PUMP, 1);
  write_output_relay_hw(OUTPUT_TSC_PRE_CHARGE, 1);
  input(INPUT_SPINDLE_STOPPED, 1);  // still turning
  tsc_step = 20;
  monitor_tsc();
  EXPECT_EQ(tsc_step, 20);
  input(INPUT_SPINDLE_STOPPED, 0);
  monitor_tsc();
  EXPECT_EQ(tsc_step, 22);
  EXPECT_EQ(read_output(OUTPUT_TSC_PUMP), 0);
  tick_count.store(10);
  monitor_tsc();
  EXPECT_EQ(tsc_step, 23);
  monitor_tsc();
  EXPECT_EQ(tsc_step, 23);
  tick_count.store(35);
  monitor_tsc();
  EXPECT_EQ(tsc_step, 0);
  EXPECT_EQ(read_output(OUTPUT_TSC_PRE_CHARGE), 0);
}

TEST_F(Coolant, CoolantKeyChecksLowCoolantOnlyWithOverride1) {
  struct {
    int32_t override_setting;
    int16_t low;
    int16_t pump_after;
  } rows[] = {{1, 1, 0}, {2, 1, 1}, {1, 0, 1}, {0, 0, 0}};
  for (const auto& r : rows) {
    write_output_relay_hw(OUTPUT_COOLANT_PUMP, 0);
    set_setting(SETTING_COOLANT_OVERRIDE, r.override_setting);
    input(INPUT_LOW_TSC_PRESSURE, r.low);
    toggle_coolant();
    EXPECT_EQ(read_output(OUTPUT_COOLANT_PUMP), r.pump_after) << r.override_setting << r.low;
  }
}

}  // namespace
