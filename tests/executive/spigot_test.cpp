// The coolant spigot against a scripted position input: a model spigot turns
// one unit per service call in the direction of the motor outputs and sets
// input 31 from its cam. Covers the target clamp, a new target while moving,
// RESET's stop countdown, alarm 196 after three retries, the edge counting
// and positioning delays of the alternating (type 1) input, the width
// measurement with its statistics, and the diagnostics text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "executive/alarm_numbers.h"
#include "executive/devices/spigot.h"
#include "executive/discrete_io.h"
#include "executive/fault_alarm.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "machine_fixture.h"

namespace {

constexpr int32_t pitch = 200;  // switch type: model units between positions
constexpr int32_t window = 60;  // the cam is on within this of each position

struct Spigot : machine_test {
  int32_t x = 0;                              // model position
  std::function<int16_t(int32_t)> cam;        // input 31 at a model position
  int32_t travel = 100000;                    // the far end stop
  void SetUp() override {
    machine_test::SetUp();
    parameter(57, CS1_COOLANT_SPIGOT);
    parameter(PAR_SPIGOT_POSITIONS, 5);
    parameter(PAR_SPIGOT_TIMEOUT, 300);  // longer than position 1's cam seen from the end stop
    parameter(PAR_SPIGOT_TYPE, 0);
    cam = switch_cam;
    x = pitch;
    run_coolant_spigot();  // takes the parameter copies
  }
  // Switch type: on within 20 of each position; position 1's cam runs on to the end stop.
  static int16_t switch_cam(int32_t at) {
    if (at <= pitch + window) return 1;
    const int32_t r = at % pitch;
    return r < window || r > pitch - window ? 1 : 0;
  }
  static int16_t motor() { return read_output(OUTPUT_SPIGOT_FORWARD) ? 1 : read_output(OUTPUT_SPIGOT_REVERSE) ? -1 : 0; }
  void set_input(int16_t on) {
    const uint32_t bit = 1u << (31 - input_bit_map[INPUT_SPIGOT_POSITION]);
    if (on) input_word.fetch_or(bit);
    else input_word.fetch_and(~bit);
  }
  // One millisecond: the input from the model, the service, then the motor moves the model.
  void step() {
    set_input(cam(x));
    run_coolant_spigot();
    x = std::clamp(x + motor(), int32_t(0), travel);
  }
  // Steps until the spigot is idle with its motor off (at most n calls); the calls taken.
  int32_t settle(int32_t n = 20000) {
    for (int32_t i = 0; i < n; ++i) {
      step();
      if (spigot_mode == SPIGOT_IDLE && motor() == 0 && spigot_new_position == spigot_count) return i;
    }
    return -1;
  }
  // The model's switch-type position under the cam, 0 between positions.
  int32_t model_position() const {
    if (x <= pitch + window) return 1;
    const int32_t p = (x + pitch / 2) / pitch;
    return std::abs(x - p * pitch) < window ? p : 0;
  }
};

TEST_F(Spigot, FindsHomeThenCountsToTheTarget) {
  spigot_new_position = 3;
  ASSERT_GE(settle(), 0);
  EXPECT_EQ(spigot_position, 3);
  EXPECT_EQ(model_position(), 3);
  EXPECT_EQ(current_spigot_position(), 3);
  EXPECT_EQ(spigot_move_count, 2) << "the home search's start and the move from position 1";
  spigot_new_position = 2;
  ASSERT_GE(settle(), 0);
  EXPECT_EQ(spigot_position, 2);
  EXPECT_EQ(model_position(), 2);
}

TEST_F(Spigot, TargetIsClampedToThePositions) {
  struct {
    int16_t asked, reached;
  } rows[] = {{9, 5}, {5, 5}, {-2, 1}};
  for (const auto& row : rows) {
    spigot_new_position = row.asked;
    ASSERT_GE(settle(), 0) << row.asked;
    EXPECT_EQ(spigot_position, row.reached) << row.asked;
    EXPECT_EQ(spigot_new_position, row.reached) << row.asked;
    EXPECT_EQ(model_position(), row.reached) << row.asked;
  }
}

TEST_F(Spigot, NewTargetWhileMovingStopsAtTheNextPositionAndStartsOver) {
  spigot_new_position = 1;
  ASSERT_GE(settle(), 0);
  spigot_new_position = 5;
  while (spigot_count < 2) step();
  ASSERT_EQ(motor(), 1);
  spigot_new_position = 1;  // between 2 and 3
  int16_t stopped_at = 0;
  for (int i = 0; i < 20000 && !stopped_at; ++i) {
    step();
    if (spigot_mode == SPIGOT_IDLE && motor() == 0) stopped_at = spigot_position;
  }
  EXPECT_EQ(stopped_at, 3) << "the next position reached";
  ASSERT_GE(settle(), 0);
  EXPECT_EQ(spigot_position, 1);
  EXPECT_EQ(model_position(), 1);
}

TEST_F(Spigot, ResetStopsItFiveCallsLater) {
  spigot_new_position = 1;
  ASSERT_GE(settle(), 0);
  spigot_new_position = 5;
  while (spigot_count < 3) step();
  stop_coolant_spigot();
  for (int i = 0; i < 4; ++i) {
    step();
    EXPECT_EQ(motor(), 1) << "call " << i + 1;
  }
  step();
  EXPECT_EQ(motor(), 0);
  EXPECT_EQ(spigot_mode, SPIGOT_IDLE);
  EXPECT_EQ(spigot_position, 3);
  EXPECT_EQ(spigot_new_position, 3);
  EXPECT_EQ(settle(100), 0) << "it stays there";
}

TEST_F(Spigot, Alarm196AfterThreeRetries) {
  cam = [](int32_t) { return int16_t(0); };  // the position switch never answers
  spigot_new_position = 2;
  int32_t reversals = 0;
  int16_t last = 0;
  for (int i = 0; i < 20000 && pending_fault_alarm.load() == 0; ++i) {
    step();
    if (motor() == -1 && last != -1) ++reversals;
    last = motor();
  }
  EXPECT_EQ(pending_fault_alarm.load(), ALARM_COOLANT_SPIGOT_FAILURE);
  EXPECT_EQ(reversals, 3) << "three home searches";
  EXPECT_EQ(spigot_alarm_count, 1);
  EXPECT_GE(spigot_error_count, 3);
  // It gives up: no new search starts by itself.
  for (int i = 0; i < 3000; ++i) step();
  EXPECT_EQ(motor(), 0);
  EXPECT_EQ(spigot_alarm_count, 1);
}

TEST_F(Spigot, NothingWithoutTheSwitch) {
  parameter(57, 0);
  spigot_new_position = 3;
  for (int i = 0; i < 100; ++i) step();
  EXPECT_EQ(motor(), 0);
  EXPECT_EQ(spigot_positions_copy, 0);
  stop_coolant_spigot();
  EXPECT_EQ(spigot_stop_countdown, 0);
}

TEST_F(Spigot, PositioningDelayOfTheSwitchType) {
  struct {
    int32_t fwd_par, rev_par;
    int16_t fwd_high_min, fwd_low_min;
    int16_t from, to;
    int32_t delay;
  } rows[] = {
      {0, 0, 180, 170, 1, 3, 30},    // forward: 180 / 2 - 60
      {0, 0, 180, 170, 3, 1, 45},    // reverse: 170 / 2 - 40
      {25, 35, 180, 170, 1, 3, 25},  // the parameters win
      {25, 35, 180, 170, 3, 1, 35},
      {0, 0, 100, 60, 1, 3, 0},      // never negative
  };
  for (const auto& row : rows) {
    SetUp();
    parameter(PAR_SPIGOT_FWD_POS_DLY, row.fwd_par);
    parameter(PAR_SPIGOT_REV_POS_DLY, row.rev_par);
    spigot_statistics[SPIGOT_STAT_FWD_HIGH + 1] = row.fwd_high_min;
    spigot_statistics[SPIGOT_STAT_FWD_LOW + 1] = row.fwd_low_min;
    spigot_new_position = row.from;
    ASSERT_GE(settle(), 0);
    spigot_new_position = row.to;
    step();
    step();
    EXPECT_EQ(spigot_delay, row.delay) << row.from << "->" << row.to << " " << row.fwd_par;
  }
}

// --- type 1: the alternating input ---

// Position 1 is a long on-stretch from the end stop; then off and on stretches alternate.
constexpr int32_t home_width = 500, low_width = 120, high_width = 80;
int16_t pulse_cam(int32_t at) {
  if (at < home_width) return 1;
  const int32_t r = (at - home_width) % (low_width + high_width);
  return r < low_width ? 0 : 1;
}
// The type-1 position of a model point: 1, then 2 (off), 3 (on), ...
int32_t pulse_position(int32_t at) {
  if (at < home_width) return 1;
  const int32_t k = (at - home_width) / (low_width + high_width);
  const int32_t r = (at - home_width) % (low_width + high_width);
  return 2 + 2 * k + (r < low_width ? 0 : 1);
}

struct PulseSpigot : Spigot {
  void SetUp() override {
    Spigot::SetUp();
    parameter(PAR_SPIGOT_TYPE, 1);
    parameter(PAR_SPIGOT_POSITIONS, 24);
    cam = pulse_cam;
    travel = home_width + 12 * (low_width + high_width);
    x = home_width + low_width / 2;  // in position 2
    run_coolant_spigot();
    spigot_position = spigot_count = spigot_new_position = 2;
    set_input(cam(x));
    run_coolant_spigot();  // remembers the input
  }
};

TEST_F(PulseSpigot, CountsOneEdgePerPosition) {
  struct {
    int16_t to;
  } rows[] = {{6}, {9}, {4}, {5}};
  for (const auto& row : rows) {
    spigot_new_position = row.to;
    ASSERT_GE(settle(), 0) << row.to;
    EXPECT_EQ(spigot_position, row.to);
    EXPECT_EQ(pulse_position(x), row.to) << "the model stands at the counted position";
  }
}

TEST_F(PulseSpigot, DelaysFromTheMeasuredWidths) {
  // Widths large enough to give positive delays.
  spigot_statistics[SPIGOT_STAT_FWD_HIGH + 1] = 300;
  spigot_statistics[SPIGOT_STAT_FWD_LOW + 1] = 200;
  spigot_statistics[SPIGOT_STAT_REV_HIGH + 1] = 260;
  spigot_statistics[SPIGOT_STAT_REV_LOW + 1] = 180;
  struct {
    int16_t from, to;
    int32_t fwd_par, fwd_motor, rev_motor;
    int32_t delay;
  } cases[] = {
      {2, 5, 0, 0, 0, 300 / 2 - 60},   // odd target forward
      {2, 5, 0, 20, 0, 300 / 2 - 20},  // with the forward motor delay
      {2, 5, 33, 0, 0, 33},            // the parameter wins
      {8, 5, 0, 0, 0, 200 / 2 - 40},   // odd target in reverse
      {8, 5, 0, 0, 10, 200 / 2 - 10},
      {2, 6, 0, 0, 0, 260 / 2 - 60},   // even target forward
      {8, 6, 0, 0, 0, 180 / 2 - 40},   // even target in reverse
      {2, 23, 0, 0, 0, 300 / 2 - 60},
      {22, 24, 0, 0, 0, 260 / 2 - 60},
  };
  for (const auto& c : cases) {
    parameter(PAR_SPIGOT_FWD_POS_DLY, c.fwd_par);
    parameter(PAR_SPG_FWD_MTR_DLY, c.fwd_motor);
    parameter(PAR_SPG_REV_MTR_DLY, c.rev_motor);
    spigot_position = spigot_count = spigot_new_position = c.from;
    spigot_mode = SPIGOT_IDLE;
    spigot_moved = 0;  // no position loss from the model's input
    spigot_new_position = c.to;
    step();  // idle: the move is asked for
    step();  // start: the edge count is set up
    EXPECT_EQ(spigot_delay, c.delay) << c.from << "->" << c.to;
    stop_coolant_spigot();
    for (int i = 0; i < 5; ++i) step();
  }
  // The last position with an odd number stops at once.
  parameter(PAR_SPIGOT_POSITIONS, 23);
  step();  // a new configuration restarts the record first
  spigot_position = spigot_count = spigot_new_position = 2;
  spigot_moved = 0;
  spigot_new_position = 23;
  step();
  step();
  EXPECT_EQ(spigot_delay, 0);
}

TEST_F(PulseSpigot, ResetEndsTheMoveWithThePositionCounted) {
  spigot_new_position = 9;
  while (spigot_count < 4) step();
  stop_coolant_spigot();
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(motor(), 0);
  EXPECT_EQ(spigot_position, 4);
  EXPECT_EQ(spigot_new_position, 4);
}

// --- the diagnostics text ---

TEST_F(Spigot, DiagnosticsText) {
  char lines[spigot_line_count][spigot_line_size];
  parameter(57, 0);
  ASSERT_EQ(spigot_diagnostics_lines(lines), 2);
  EXPECT_STREQ(lines[0], "COOLANT SPIGOT IS NOT ENABLED");
  EXPECT_STREQ(lines[1], "CHECK PARAMETER 57 SETTING - COOLANT SPGT ");
  parameter(57, CS1_COOLANT_SPIGOT);
  parameter(PAR_SPIGOT_FWD_POS_DLY, 12);
  parameter(PAR_SPG_REV_MTR_DLY, 40);
  spigot_fwd_high[0] = 80;
  spigot_fwd_low[0] = 120;
  spigot_fwd_period[0] = 200;
  spigot_fwd_duty[0] = 40;
  spigot_rev_high[9] = 81;
  spigot_rev_duty[9] = 100;
  spigot_statistics[SPIGOT_STAT_FWD_HIGH] = 79;
  spigot_statistics[SPIGOT_STAT_REV_DUTY] = 41;
  spigot_statistics[SPIGOT_STAT_SCAN_TIME] = 2345;
  spigot_position = 3;
  spigot_new_position = 4;
  spigot_move_count = 12;
  spigot_error_count = 1;
  spigot_alarm_count = 0;
  set_input(1);
  ASSERT_EQ(spigot_diagnostics_lines(lines), 18);
  const char* want[] = {
      "Cycle           Forward            Reverse",
      "Pos   High    Low Period DtyCyc    High    Low Period DtyCyc",
      " 1)     80    120    200    40%       0      0      0     0%",
      " 2)      0      0      0     0%       0      0      0     0%",
  };
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(lines[i], want[i]) << i;
  EXPECT_STREQ(lines[11], "10)      0      0      0     0%      81      0      0   100%");
  EXPECT_EQ(std::string(lines[12]).find_first_not_of('-'), std::string::npos);
  EXPECT_STREQ(lines[13], "AVG     79      0      0     0%       0      0      0    41%");
  EXPECT_STREQ(lines[14], "PAR 206:     5  PAR 207:   300  PAR 612:     0  PAR 253:    12  PAR 304:     0");
  EXPECT_STREQ(lines[15], "PAR 613:     0  PAR 614:    40  SCN TIM:  2345  DLY TIM:     0  SPG MOD:     0");
  EXPECT_STREQ(lines[16], "CLNT PS:     3  SPG POS:     1  NEW POS:     4");
  EXPECT_STREQ(lines[17], "PRO CNT:    12  ERR CNT:     1  ALM CNT:     0");
}

TEST_F(Spigot, ZeroReturnClearsTheCountOnlyBeforeAnyMove) {
  spigot_count = 4;
  clear_spigot_count();
  EXPECT_EQ(spigot_count, 0);
  spigot_new_position = 2;
  ASSERT_GE(settle(), 0);
  clear_spigot_count();
  EXPECT_EQ(spigot_count, 2);
}

}  // namespace
