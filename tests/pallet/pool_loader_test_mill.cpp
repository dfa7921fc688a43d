// The pallet pool's loader: the location table's look-ups, the loader's job
// steps run pass by pass (a put-away to a location filled meanwhile, the load
// station's lock hold and resume), the power-up repair of the table, and the
// pool's parts of the lift-frame changer (the lifter's danger zone, the abort
// code it leaves for the changer's step).
#include <gtest/gtest.h>

#include "../screen/pages_support.h"
#include "../support/changer_driver.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "pallet/pallet_changer.h"
#include "screen/dual_text.h"
#include "screen/status_bar.h"

namespace {

constexpr int16_t FRAME_AXIS = 3;
constexpr int16_t SLIDE_AXIS = 5;
constexpr int16_t ROTATION_AXIS = 6;

struct PoolLoader : ::testing::Test {
  changer_driver d;
  int32_t saved[9] = {};
  static constexpr int16_t saved_numbers[9] = {PAR_RP_DRAWBAR_DOWN, PAR_PALLET_CHANGER_TYPE, PAR_NUMBER_OF_PALLETS, PAR_PAL_POOL_PALLETS,
                                               PAR_PALLET_CHANGER_AXIS, PAR_POOL_SLIDE_AXIS, PAR_POOL_ROTATION_AXIS,
                                               PAR_POOL_CLEAR_POSITION, 758};
  int32_t saved_switches[2] = {}, saved_ratios[2] = {}, saved_scales[2] = {}, saved_angle = 0;

  void SetUp() override {
    for (int i = 0; i < 9; ++i) saved[i] = get_parameter_by_number(saved_numbers[i]);
    saved_switches[0] = axis_switches(SLIDE_AXIS);
    saved_switches[1] = axis_switches(ROTATION_AXIS);
    saved_angle = get_setting(SETTING_POOL_CHANGER_ANGLE);
    saved_ratios[0] = get_axis_parameter(KIND_RATIO, SLIDE_AXIS);
    saved_ratios[1] = get_axis_parameter(KIND_RATIO, ROTATION_AXIS);
    set_axis_parameter(KIND_RATIO, SLIDE_AXIS, 1000);
    set_axis_parameter(KIND_RATIO, ROTATION_AXIS, 1000);
    compute_axis_unit_scales();
    saved_scales[0] = axis_unit_scale[SLIDE_AXIS];
    saved_scales[1] = axis_unit_scale[ROTATION_AXIS];
    axis_unit_scale[SLIDE_AXIS] = axis_unit_scale[ROTATION_AXIS] = 1000;  // one count per unit
    clear_pallet_tables();
    reset_alarm_words();
    reset_lift_frame_words();
    reset_pallet_changer_words();
    reset_pool_loader_words();
    // Type 4 with a pool of 4 pallets: locations 0 (load station), 1-3 shelves,
    // 4 the frame's outer station, 5 the machine, 6 the lifter.
    d.set_param(PAR_PALLET_CHANGER_TYPE, 4);
    d.set_param(PAR_NUMBER_OF_PALLETS, 2);
    d.set_param(PAR_PAL_POOL_PALLETS, 4);
    d.set_param(PAR_PALLET_CHANGER_AXIS, FRAME_AXIS);
    d.set_param(PAR_POOL_SLIDE_AXIS, SLIDE_AXIS);
    d.set_param(PAR_POOL_ROTATION_AXIS, ROTATION_AXIS);
    d.set_param(PAR_POOL_CLEAR_POSITION, 0);
    d.set_param(758, 0);
    d.set_param(PAR_RP_DRAWBAR_DOWN, 100);
    set_axis_parameter(KIND_SWITCHES, SLIDE_AXIS, saved_switches[0] | SW_INVIS_AXIS);
    set_axis_parameter(KIND_SWITCHES, ROTATION_AXIS, saved_switches[1] | SW_INVIS_AXIS);
    init_pallet_location_table();
    for (int16_t loc = 0; loc < 9; ++loc) pallet_at_location[loc] = 0;
    for (int16_t row = 0; row < shelf_position_count; ++row) {
      pool_shelf_offsets[row][0] = -200000 - row * 1000;
      pool_shelf_offsets[row][1] = -(row + 1) * 10000;
    }
    for (int16_t a = 0; a < 10; ++a) axis_zeroed[a].store(-1);
    machine_ready.store(1);
    // Lifter arm up and holding nothing; station locked, frame down.
    changer_driver::set_output(21, 1);
    d.set_inputs({{23, 1}, {24, 0}, {25, 0}, {27, 0}, {28, 0}, {9, 0}});
  }
  void TearDown() override {
    for (int i = 0; i < 9; ++i) d.set_param(saved_numbers[i], saved[i]);
    set_axis_parameter(KIND_SWITCHES, SLIDE_AXIS, saved_switches[0]);
    set_axis_parameter(KIND_SWITCHES, ROTATION_AXIS, saved_switches[1]);
    set_setting(SETTING_POOL_CHANGER_ANGLE, saved_angle);
    set_axis_parameter(KIND_RATIO, SLIDE_AXIS, saved_ratios[0]);
    set_axis_parameter(KIND_RATIO, ROTATION_AXIS, saved_ratios[1]);
    compute_axis_unit_scales();
    axis_unit_scale[SLIDE_AXIS] = saved_scales[0];
    axis_unit_scale[ROTATION_AXIS] = saved_scales[1];
    changer_driver::set_output(21, 0);
    init_pallet_location_table();
    reset_pool_loader_words();
  }
};

TEST_F(PoolLoader, FindPalletLocationLooksOnlyInsideTheTable) {
  pallet_at_location[0] = 3;
  pallet_at_location[1] = 0;
  pallet_at_location[2] = 2;
  pallet_at_location[4] = 1;
  const int32_t n = location_count - 1;
  struct row {
    int32_t pallet, first, last, exclude, expected;
  } rows[] = {
      {0, 0, n, 99, 1},                  // the first empty location
      {0, 0, n, 1, 3},                   // the excluded one is skipped
      {2, 0, n, 99, 2},
      {1, 0, location_count - 4, 99, -1},  // on the frame station, outside the shelves
      {0, 0, location_count, 99, -1},    // last past the table
      {0, 3, 2, 99, -1},                 // last before first
      {5, 0, n, 99, -1},                 // no such pallet
      {-1, 0, n, 99, -1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pallet * 100 + r.last);
    EXPECT_EQ(find_pallet_location(r.pallet, r.first, r.last, r.exclude), r.expected);
  }
}

TEST_F(PoolLoader, APutAwayToALocationFilledMeanwhileGoesToTheFirstEmptyShelf) {
  pallet_at_location[6] = 2;  // on the lifter
  pallet_at_location[0] = 1;
  pallet_at_location[2] = 3;  // the job's shelf, filled meanwhile
  pool_loader.pool_job_location = 2;
  pool_loader.pool_step = 300;
  run_pool_loader();
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(pool_loader.pool_step, 301);
  EXPECT_EQ(pool_loader.pool_job_location, 1);
}

TEST_F(PoolLoader, TheStationsLockHoldsTheSlideAndResumesItsTarget) {
  pallet_at_location[0] = 1;
  pool_loader.pool_job_location = 0;  // a fetch from the load station
  pool_loader.pool_step = 206;
  run_pool_loader();  // 206: arm down, the slide runs to the station
  ASSERT_EQ(pool_loader.pool_step, 207);
  const int32_t target = 123456;
  axis_command_position[SLIDE_AXIS].store(target);
  axis_command_word[SLIDE_AXIS].store(14);
  d.set_input(25, 1);  // the operator unlocks the station
  run_pool_loader();
  EXPECT_EQ(pool_loader.pool_step, 1207);
  EXPECT_EQ(pool_loader.saved_slide_target, target);
  EXPECT_NE(axis_command_position[SLIDE_AXIS].load(), target);  // stopped short
  run_pool_loader();
  EXPECT_EQ(pallet_prompt_code, PROMPT_LOCK_PALLET_STATION);
  d.set_input(25, 0);
  run_pool_loader();
  EXPECT_EQ(pool_loader.pool_step, 207);
  EXPECT_EQ(axis_command_position[SLIDE_AXIS].load(), target);
  EXPECT_EQ(axis_command_word[SLIDE_AXIS].load(), 14);
}

TEST_F(PoolLoader, SwitchAndTableFaultsEndTheJob) {
  struct row {
    int16_t out21, in23, in24, lifter_pallet, step;
    int16_t posted;  // alarm posted at once
    int16_t left;    // abort code left for the changer
  } rows[] = {
      {1, 0, 0, 0, 200, ALARM_POOL_SWITCH_FAULT, 0},  // arm up without its switch
      {0, 1, 1, 0, 300, ALARM_POOL_SWITCH_FAULT, 0},  // both switches
      {1, 1, 0, 4, 200, 0, ALARM_POOL_PALLET_TABLE_FAULT},  // fetch with a pallet on the lifter
      {1, 1, 0, 0, 250, 0, ALARM_POOL_PALLET_TABLE_FAULT},  // no such step
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.step * 10 + r.out21);
    reset_alarm_words();
    reset_pool_loader_words();
    changer_driver::set_output(21, r.out21);
    d.set_inputs({{23, r.in23}, {24, r.in24}});
    pallet_at_location[6] = r.lifter_pallet;
    pool_loader.pool_job_location = 1;
    pool_loader.pool_step = r.step;
    run_pool_loader();
    EXPECT_EQ(pool_loader.pool_step, 0);
    EXPECT_EQ(alarm_count, r.posted ? 1 : 0);
    if (r.posted) EXPECT_EQ(alarm_list[0], r.posted);
    EXPECT_EQ(take_pool_abort_code(1), r.left ? -r.left : 1);
  }
}

TEST_F(PoolLoader, PowerUpRepairsTheTableAndRestoresTheLifterOutput) {
  pallet_at_location[0] = 9;    // above the pool's pallets
  pallet_at_location[1] = -2;
  pallet_at_location[2] = 3;
  lifter_up = 0;
  pool_loader.pool_return_location = 2;
  clean_pool_table();
  EXPECT_EQ(pallet_at_location[0], 0);
  EXPECT_EQ(pallet_at_location[1], 0);
  EXPECT_EQ(pallet_at_location[2], 3);
  EXPECT_EQ(pool_loader.pool_return_location, -1);
  EXPECT_EQ(read_output(21), 0);
}

TEST_F(PoolLoader, TheTurnEndsWith981WhileTheLifterIsInTheDangerZone) {
  set_setting(SETTING_POOL_CHANGER_ANGLE, 90000);
  d.set_param(PAR_POOL_CLEAR_POSITION, 50000);
  changer_driver::set_axis_position(ROTATION_AXIS, units_to_counts(90000, ROTATION_AXIS));
  changer_driver::set_axis_position(SLIDE_AXIS, units_to_counts(10000, SLIDE_AXIS));
  d.set_inputs({{27, 1}, {28, 1}, {33, 1}, {34, 0}});
  d.entry = run_pallet_device_step;
  controller_mailbox.param[3] = 1;
  EXPECT_EQ(d.run(700, 5), -ALARM_POOL_LIFTER_IN_DANGER_ZONE);
  EXPECT_EQ(axis_command_word[FRAME_AXIS].load(), 0);  // nothing moved
  // Past the clear position (in inch or metric units) the turn starts.
  changer_driver::set_axis_position(SLIDE_AXIS, units_to_counts(300000, SLIDE_AXIS));
  EXPECT_EQ(check_lifter_danger_zone(), 0);
}

TEST_F(PoolLoader, AnAbortCodeThePoolLeftEndsTheChangersStep) {
  pool_loader.pool_abort_code = ALARM_POOL_LIFT_ARM_FAULT;
  d.entry = run_pallet_device_step;
  d.set_input(9, 0);
  EXPECT_EQ(d.run(100, 5), -ALARM_POOL_LIFT_ARM_FAULT);
  EXPECT_EQ(pallet_changer_alarm, -ALARM_POOL_LIFT_ARM_FAULT);
  EXPECT_EQ(pool_loader.pool_abort_code, 0);
}

// The pool pages' keys, with the message line they leave.
struct PoolKeys : PoolLoader {
  void SetUp() override {
    PoolLoader::SetUp();
    pages_test::fresh_pages();
    reset_status_bar();
  }
  static std::string message() {
    char text[sizeof message_line_text];
    std::memcpy(text, message_line_text, sizeof text);
    return narrow_text(text);
  }
  static void type(const char* text) {
    clear_input_line();
    for (const char* c = text; *c; ++c) input_line[input_line_length++] = *c;
  }
};

TEST_F(PoolKeys, PuttingAwayTheStationsPalletWaitsForTheLiftersPallet) {
  pallet_at_location[0] = 1;
  pallet_at_location[6] = 2;  // the lifter holds a pallet
  command_load_station_pallet(0);
  EXPECT_EQ(message(), "PRESS F1");
  EXPECT_EQ(access_pool_next_shelf(-2), -1);  // nothing started
  pallet_at_location[6] = 0;
  reset_status_bar();
  command_load_station_pallet(0);
  EXPECT_EQ(access_pool_next_shelf(-2), 0);  // the load station's job
  EXPECT_EQ(message(), "");
}

TEST_F(PoolKeys, ARotationOffsetMustLieFromMinus360ToZero) {
  set_setting(SETTING_DIMENSIONING, 0);
  struct row {
    const char* typed;
    int16_t key;
    bool stored;
    int32_t value;
  } rows[] = {{"1.", KWRITE, false, 0}, {"-360.", KWRITE, true, -360000}, {"90.", KFUN2, true, -90000},
              {"-361.", KWRITE, false, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    reset_status_bar();
    pool_shelf_offsets[2][1] = 7;
    type(r.typed);
    set_shelf_offset_from_input(2, 1, r.key);
    EXPECT_EQ(pool_shelf_offsets[2][1], r.stored ? r.value : 7);
    EXPECT_EQ(message(), r.stored ? "" : "INVALID NUMBER");
  }
}

TEST_F(PoolKeys, TheLifterKeyIsRefusedInNormalRunning) {
  changer_driver::set_output(21, 0);
  toggle_pool_lifter();  // both pool axes invisible, no debug mode
  EXPECT_EQ(message(), "NOT AVAILABLE");
  EXPECT_EQ(read_output(21), 0);
  set_axis_parameter(KIND_SWITCHES, SLIDE_AXIS, saved_switches[0] & ~SW_INVIS_AXIS);
  toggle_pool_lifter();
  EXPECT_EQ(read_output(21), 1);
  EXPECT_EQ(lifter_up, -1);
}

// The zero return with the load station unlocked is refused by the pool,
// which asks for the station to be locked.
TEST_F(PoolKeys, ZeroReturnWithTheStationUnlockedAsksForTheLock) {
  d.set_input(INPUT_TOOL_UNCLAMP_REMOTE, 1);
  EXPECT_EQ(run_zero_return(0, 0), -1);
  EXPECT_EQ(message().substr(0, 15), "LOCK PAL. STATN");
}

}  // namespace
