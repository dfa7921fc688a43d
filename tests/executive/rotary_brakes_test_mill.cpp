// Rotary brakes and indexing: the load-station index moves, the turn wrap,
// the locks that follow the pallet at the machine (pallet 3 changes none),
// the A index's refusal without an increment, the brake outputs and the
// pallet-change orientation.
#include <gtest/gtest.h>

#include <string>

#include "exec_core_fixture.h"
#include "executive/controller_registers.h"
#include "executive/devices/rotary_brakes.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "machine_fixture.h"
#include "pallet/pallet_changer.h"
#include "screen/status_bar.h"

namespace {

struct Rotary : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    exec_core_test::install_english();
    for (int16_t axis : {3, 4}) {
      axis_command_word[axis].store(0);  // controller words keep their values over a RAM reset
      place(axis, 0);
      axis_par(KIND_RATIO, axis, 1);
      axis_unit_scale[axis] = 1;  // one count per axis unit
    }
    parameter(315, CS4_MAP_4TH_AXIS);
    operator_station_image[23] = 0x08;  // no index request
    message_line_text[0] = 0;
  }
  void TearDown() override { parameter(PAR_PALLET_CHANGER_TYPE, 0); }
  // The pallet at the machine, as a receiver changer (type 2) reports it.
  static void at_machine(int16_t pallet) {
    parameter(PAR_PALLET_CHANGER_TYPE, 2);
    current_pallet = pallet;
  }
  static void place(int16_t axis, int32_t units) {
    for (auto& r : axis_position_regs[axis]) r.store(units);
    axis_command_position[axis].store(units);
  }
  // One index of the load station's table with the request held and released.
  static int32_t index_once(int16_t axis) {
    operator_station_image[23] = 0;
    for (int i = 0; i < 10; ++i) {
      run_load_station_rotary();
      if (axis_command_word[axis].load() == 14) {  // the controller moves to the target
        for (int k = 0; k < 2; ++k) axis_position_regs[axis][k].store(axis_position_regs[axis][2].load());
        axis_command_word[axis].store(0);
      }
      tick_count.fetch_add(1);
    }
    operator_station_image[23] = 0x08;
    for (int i = 0; i < 3; ++i) run_load_station_rotary();
    return counts_to_units(axis_position_regs[axis][1].load(), axis);
  }
};

TEST_F(Rotary, LoadStationIndexMovesToTheNextIncrement) {
  struct {
    int32_t increment;  // degrees
    int32_t from, to;   // 0.001 degree
  } rows[] = {
      {90, 100000, 180000},
      {90, 180000, 270000},
      {-90, 100000, 90000},
      {90, 300000, 360000},
      {90, 400000, 90000},  // beyond a turn: brought into one turn first
  };
  for (const auto& row : rows) {
    SetUp();
    at_machine(2);  // the load station's table is A
    exec_core_test::setting(SETTING_ROTARY_INCREMENT, row.increment);
    place(3, row.from);
    EXPECT_EQ(index_once(3), row.to) << row.from << " by " << row.increment;
    EXPECT_EQ(read_output(OUTPUT_BRAKE_4TH_AXIS), 0) << "clamped again";
  }
}

TEST_F(Rotary, PositionsPastATurnWrap) {
  at_machine(2);
  struct {
    int32_t increment, from, to;
  } rows[] = {
      {50, 350000, 40000},  // 400.000 is past a turn
      {-90, 0, 270000},     // -90.000 is below 0
      {90, 270000, 360000}, // 360.000 itself stays
  };
  for (const auto& row : rows) {
    exec_core_test::setting(SETTING_ROTARY_INCREMENT, row.increment);
    place(3, row.from);
    EXPECT_EQ(index_once(3), row.to) << row.from << " by " << row.increment;
    EXPECT_EQ(axis_targets[3], row.to);
  }
}

TEST_F(Rotary, LocksFollowThePallet) {
  struct {
    int16_t pallet;
    bool b_zeroed;
    int32_t mode;
    int32_t lock_a, lock_b;
  } rows[] = {
      {1, true, MODE_MEM, 0, 1},    // pallet 1 at the machine: B locked once zeroed
      {1, true, MODE_JOG, 0, 2},    // in JOG it can still be jogged
      {1, false, MODE_MEM, 0, 0},   // never while unzeroed, so it can be zeroed
      {-1, true, MODE_MEM, 0, 0},   // between stations both usable
  };
  for (const auto& row : rows) {
    SetUp();
    at_machine(row.pallet);
    if (row.b_zeroed) axis_zeroed[4].store(-1);
    operating_mode = row.mode;
    rotary_axis_lock[3] = rotary_axis_lock[4] = 7;
    run_load_station_rotary();
    EXPECT_EQ(rotary_axis_lock[3], row.lock_a) << row.pallet;
    EXPECT_EQ(rotary_axis_lock[4], row.lock_b) << row.pallet;
    EXPECT_EQ(is_rotary_axis_locked(4), row.lock_b == 1 ? -1 : 0);
  }
  // Pallet 3: no lock changes (sound form: only A and B have locks).
  SetUp();
  axis_zeroed[3].store(-1);
  axis_zeroed[4].store(-1);
  at_machine(1);
  run_load_station_rotary();
  at_machine(3);
  run_load_station_rotary();
  EXPECT_EQ(rotary_axis_lock[3], 0);
  EXPECT_EQ(rotary_axis_lock[4], 1);
  for (int32_t l : rotary_axis_lock) EXPECT_LE(l, 2);
  unlock_rotary_axis(4);
  EXPECT_EQ(rotary_axis_lock[4], 0);
}

TEST_F(Rotary, NoIncrementNoIndex) {
  at_machine(2);
  exec_core_test::setting(SETTING_ROTARY_INCREMENT, 0);
  place(3, 100000);
  operator_station_image[23] = 0;
  for (int i = 0; i < 5; ++i) run_load_station_rotary();
  EXPECT_EQ(load_station_index_step, 0);
  EXPECT_EQ(axis_command_word[3].load(), 0);
  // The A index button: "NOT AVAILABLE".
  parameter(315, 0);
  parameter(737, CS5_ROTARY_INDEX_BUTTON);
  machine_ready.store(1);
  operating_mode = MODE_JOG;
  axis_zeroed[3].store(-1);
  run_rotary_index_button();
  EXPECT_EQ(a_axis_index_step, 0);
  EXPECT_EQ(std::string(message_line_text), "NOT AVAILABLE");
}

TEST_F(Rotary, BrakeOutputs) {
  set_rotary_brake(0, 3);
  EXPECT_EQ(read_output(OUTPUT_BRAKE_4TH_AXIS), 1);
  axis_brake_hold[3] = 2;
  set_rotary_brake(1, 3);
  EXPECT_EQ(read_output(OUTPUT_BRAKE_4TH_AXIS), 1) << "held released";
  axis_brake_hold[3] = 0;
  set_rotary_brake(1, 3);
  EXPECT_EQ(read_output(OUTPUT_BRAKE_4TH_AXIS), 0);
  set_rotary_brake(0, 4);
  EXPECT_EQ(read_output(OUTPUT_BRAKE_5TH_AXIS), 1);
}

TEST_F(Rotary, PalletChangeOrientation) {
  machine_ready.store(1);
  at_machine(1);
  exec_core_test::setting(SETTING_ORIENT_A1_ON_M50, 1);
  exec_core_test::setting(SETTING_A1_PALLET_CHG_POS, 45);
  EXPECT_EQ(run_pallet_change_orientation(101), 0);
  int16_t done = 0;
  for (int i = 0; i < 50 && !done; ++i) {
    tick_count.fetch_add(1);
    done = run_pallet_change_orientation(-1);
    axis_command_word[3].store(0);  // the controller has taken the position
  }
  EXPECT_EQ(done, 1);
  EXPECT_EQ(axis_command_position[3].load(), 45000);
  EXPECT_EQ(read_output(OUTPUT_BRAKE_4TH_AXIS), 0) << "clamped at the end";
  // Nothing to do without either setting.
  exec_core_test::setting(SETTING_ORIENT_A1_ON_M50, 0);
  EXPECT_EQ(run_pallet_change_orientation(101), 1);
}

}  // namespace
