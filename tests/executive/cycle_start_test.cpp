// Cycle start: the refusals in their order, the handle selection that only
// clears itself, the single-block stop that runs one block per start, the
// cold-machine warning shown once, the resume from a hold or a program stop
// with records still queued, and the day count since the last power-off
// across month and year ends.
#include <gtest/gtest.h>

#include <string>

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/cycle_start.h"
#include "executive/cycle_state.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/periodic_service.h"
#include "executive/reset.h"
#include "interpreter/block_executor.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "exec_core_fixture.h"
#include "machine_fixture.h"
#include "screen/status_bar.h"

namespace {

struct CycleStart : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    exec_core_test::install_english();
    warm_up_warning_flag.store(1);
    cabinet_temp_f = 70;
  }
  // Servos on, every axis zeroed, MEM mode: a machine that may run.
  static void ready_machine() {
    machine_ready.store(1);
    for (auto& z : axis_zeroed) z.store(-1);
    operating_mode = MODE_MEM;
  }
  static std::string message() { return message_line_text; }
};

TEST_F(CycleStart, RefusalsInTheirOrder) {
  struct {
    const char* name;
    int16_t ready, alarm, mode, x_zeroed;
    const char* message;
  } rows[] = {
      {"servos off first", 0, 1, MODE_JOG, 0, "SERVO IS OFF"},
      {"then an alarm", 1, 1, MODE_JOG, 0, "ALARM ON"},
      {"then the mode", 1, 0, MODE_JOG, 0, "WRONG MODE"},
      {"edit without graphics", 1, 0, MODE_EDIT, 0, "WRONG MODE"},
      {"then the zeroing", 1, 0, MODE_MEM, 0, "NO ZERO X "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ready_machine();
    machine_ready.store(row.ready);
    alarm_count = 0;
    if (row.alarm) post_alarm(ALARM_LOW_AIR_PRESSURE);
    operating_mode = row.mode;
    axis_zeroed[0].store(row.x_zeroed ? int16_t(-1) : int16_t(0));
    show_message("", 0);
    EXPECT_EQ(start_cycle(), 0);
    EXPECT_EQ(message(), row.message);
    EXPECT_EQ(cycle_running, 0);
    EXPECT_EQ(run_state, 0);
  }
}

TEST_F(CycleStart, HandleSelectionIsOnlyReleasedByTheFirstStart) {
  ready_machine();
  axis_jog_states[0] = JOG_STATE_HANDLE;
  start_cycle();
  EXPECT_EQ(axis_jog_states[0], 0);
  if constexpr (is_lathe) {
    // A handle armed by JOG while nothing moves is no jogging axis: the
    // lathe's first start runs the program.
    EXPECT_EQ(run_state, 1) << "the first start runs the program";
    return;
  }
  EXPECT_EQ(cycle_running, 1) << "the beacon and the running word are set";
  EXPECT_EQ(run_state, 0) << "no program cycle started";
  cycle_running = 0;
  start_cycle();
  EXPECT_EQ(run_state, 1) << "the second start runs the program";
  EXPECT_EQ(single_block_stop.load(), 1);
}

TEST_F(CycleStart, EachStartAtASingleBlockStopRunsOneBlock) {
  ready_machine();
  single_block_switch = -1;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    single_block_stop.store(-1);
    executing_block_state.store(EXECUTING_SINGLE_BLOCK_END);
    execution_state.store(EXEC_PROGRAM_STOP);
    start_cycle();
    EXPECT_EQ(single_block_stop.load(), 0) << "released for one block";
    EXPECT_EQ(executing_block_state.load(), 0);
    EXPECT_EQ(execution_state.load(), 0);
    EXPECT_EQ(run_state, 0) << "a resume, not a new cycle";
  }
}

// CYCLE START with records queued behind the executor while the read-ahead
// waits for a stop record: a feed hold inside a tool change resumes and
// leaves the wait to the executor (the change's closing stop record is still
// queued; released here, the read-ahead would read past the unfinished
// change); a program standing at its stop is released.
TEST_F(CycleStart, ResumeReleasesTheReadAheadOnlyAtAProgramStop) {
  struct row {
    const char* name;
    int16_t state;
    int16_t wait_after;
  };
  const row rows[] = {
      {"feed hold inside a change", EXEC_FEED_HOLD, SYNC_WAIT_FOR_STOP},
      {"program stop after a change", EXEC_PROGRAM_STOP, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ready_machine();
    execution_state.store(r.state);
    sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
    motion_queue_count.store(3);
    motion_queue_sent_count.store(0);
    EXPECT_TRUE(resume_or_start_run());
    EXPECT_EQ(execution_state.load(), 0) << "resumed";
    EXPECT_EQ(sync_marker_wait.load(), r.wait_after);
    EXPECT_EQ(run_state, 0) << "a resume, not a new cycle";
    motion_queue_count.store(0);
    sync_marker_wait.store(0);
  }
}

TEST_F(CycleStart, SingleBlockJustSwitchedOffSettles) {
  ready_machine();
  single_block_switch = 1;
  start_cycle();
  EXPECT_EQ(single_block_switch, 0);
}

TEST_F(CycleStart, ColdMachineWarnsOnceThenRuns) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE's CYCLE START has no cold-machine warning";
  ready_machine();
  parameter(PAR_COLD_SPINDLE_TEMP, 60);
  cabinet_temp_f = 40;
  warm_up_warning_flag.store(0);
  post_key(KCANCEL, 0);  // the operator closes the warning
  start_cycle();
  EXPECT_EQ(run_state, 0) << "the first start only warns";
  EXPECT_EQ(cold_by_temperature, 1);
  EXPECT_EQ(warm_up_warning_flag.load(), 1);
  start_cycle();
  EXPECT_EQ(run_state, 1) << "the next start runs";
}

TEST_F(CycleStart, WarmUpWarningIsNeverShownUnderTheEmulation) {
  // The hardware emulation sets the shown latch when it starts.
  ready_machine();
  parameter(PAR_COLD_SPINDLE_TEMP, 60);
  cabinet_temp_f = 40;
  EXPECT_EQ(check_cycle_start_conditions(), 0);
}

TEST_F(CycleStart, DaysSincePowerOffAcrossMonthAndYearEnds) {
  struct {
    int16_t off_day, off_month, off_year, day, month, year;
    int32_t want;
  } rows[] = {
      {10, 6, 25, 10, 6, 25, 0},    // the same day
      {3, 6, 25, 17, 6, 25, 14},    // the same month
      {28, 6, 25, 3, 7, 25, 5},     // one month end: 2 left in June + 3
      {28, 2, 24, 1, 3, 24, 2},     // a leap February
      {28, 2, 25, 1, 3, 25, 1},
      {15, 1, 25, 15, 3, 25, 59},   // two month ends
      {31, 12, 99, 1, 1, 0, 1},     // 99 to 0 is one year on
      {20, 12, 98, 5, 1, 99, 16},
      {1, 1, 24, 1, 1, 25, 366},    // a whole leap year
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.off_day) + "/" + std::to_string(r.off_month) + "/" + std::to_string(r.off_year));
    EXPECT_EQ(days_since_power_off(r.off_day, r.off_month, r.off_year, r.day, r.month, r.year), r.want);
  }
}

TEST_F(CycleStart, ThroughSpindleCoolantPressureRefuses) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE's CYCLE START does not check through-spindle coolant";
  ready_machine();
  set_setting(SETTING_COOLANT_OVERRIDE, 1);
  input_on(INPUT_LOW_TSC_PRESSURE);
  EXPECT_EQ(check_cycle_start_conditions(), -1);
  EXPECT_TRUE(alarm_listed(ALARM_LOW_TSC_PRESSURE));
}

}  // namespace
