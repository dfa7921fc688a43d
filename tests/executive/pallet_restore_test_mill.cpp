// The restore prompts and the pallet restore keys: the prompt each key gives
// for the machine's positions and inputs, the steps it queues, and a golden
// snapshot of the prompt block (a PPM under the build folder's pages-snapshots).
#include <gtest/gtest.h>

#include "../screen/pages_support.h"
#include "diagnostics/online_monitor.h"
#include "exec_core_fixture.h"
#include "executive/controller_registers.h"
#include "executive/devices/pallet_restore.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "interpreter/motion_queue.h"
#include "machine_fixture.h"

namespace {

struct PalletRestore : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    exec_core_test::install_english();
    parameter(PAR_PALLET_CHANGER_AXIS, 9);  // T
    debug_display_mode = 0;
  }
  static void zero_all() {
    for (int16_t axis : {2, 3, 9}) axis_zeroed[axis].store(-1);
  }
  static void at(int16_t axis, int32_t counts) { axis_position_regs[axis][1].store(counts); }
  static void bank2_on(int16_t n) { input_word_2.fetch_or(1u << (31 - input_bit_map[n])); }
  static int16_t queued() { return motion_queue_write_index.load(); }
};

TEST_F(PalletRestore, HomeKey) {
  struct {
    bool z_zeroed;
    int32_t z;
    bool input_28;
    int16_t want;
  } rows[] = {
      {false, 0, false, -1},
      {true, 400, false, PROMPT_PALLET_IS_HOME},   // "PALLET IS HOME"
      {true, -500, false, PROMPT_PALLET_IS_HOME},
      {true, 600, true, PROMPT_LOWER_PALLET},      // "LOWER PALLET (PRESS DOWN ARROW)"
      {true, 600, false, PROMPT_ROTATE_TO_PALLET_1},  // the rotary station is not 1 or 2
  };
  for (const auto& row : rows) {
    SetUp();
    if (row.z_zeroed) axis_zeroed[2].store(-1);
    at(2, row.z);
    if (row.input_28) input_on(INPUT_APC_PALLET_1_HOME);
    EXPECT_EQ(pallet_restore_home_key(), row.want) << row.z;
    EXPECT_EQ(queued(), 0);
  }
}

TEST_F(PalletRestore, UpAndDownKeys) {
  struct {
    bool debug;
    int32_t z, a;
    bool bank2_input_2;
    int16_t up, down;
    int16_t steps;  // queued by the two keys
  } rows[] = {
      {false, 0, 350, false, PROMPT_JOG_A_TO_ZERO, PROMPT_ROTATE_TO_PALLET_1, 0},
      {false, 600, 0, false, PROMPT_PALLET_TO_HOME, PROMPT_ROTATE_TO_PALLET_1, 0},
      {true, 9000, 9000, false, 0, 0, 2},  // the debug display mode queues whatever the positions
      {true, 9000, 9000, true, PROMPT_UNCLAMP_PALLET, 0, 1},  // UP only with bank-2 input 2 off; DOWN always
  };
  for (const auto& row : rows) {
    SetUp();
    zero_all();
    at(2, row.z);
    at(3, row.a);
    if (row.debug) debug_display_mode = DEBUG_DISPLAY_MODE_ON;
    if (row.bank2_input_2) bank2_on(2);
    EXPECT_EQ(pallet_restore_up_key(), row.up) << row.z << " " << row.a;
    EXPECT_EQ(pallet_restore_down_key(), row.down) << row.z << " " << row.a;
    EXPECT_EQ(queued(), row.steps);
  }
  // A axis not zeroed: both keys queue their steps.
  SetUp();
  axis_zeroed[2].store(-1);
  EXPECT_EQ(pallet_restore_up_key(), 0);
  EXPECT_EQ(motion_queue[0].radius, 2500);
  EXPECT_EQ(pallet_restore_down_key(), 0);
  EXPECT_EQ(motion_queue[1].radius, 2600);
}

TEST_F(PalletRestore, EndKey) {
  EXPECT_EQ(pallet_restore_end_key(), PROMPT_LIFT_PALLET);
  bank2_on(2);
  EXPECT_EQ(pallet_restore_end_key(), PROMPT_UNCLAMP_PALLET);
  SetUp();
  input_on(INPUT_APC_PALLET_2_HOME);
  EXPECT_EQ(pallet_restore_end_key(), 0);
  EXPECT_EQ(queued(), 3) << "step 900, the pallet axis's homing, step 3000";
  EXPECT_EQ(motion_queue[0].radius, 900);
  EXPECT_EQ(motion_queue[2].radius, 3000);
}

TEST_F(PalletRestore, NothingWhileADeviceCommandRuns) {
  controller_device_command.store(5);
  axis_zeroed[2].store(-1);
  at(2, 400);
  EXPECT_EQ(pallet_restore_home_key(), 0);
  EXPECT_EQ(pallet_restore_up_key(), 0);
  controller_device_command.store(0);
}

struct RestorePrompts : ::testing::Test {
  void SetUp() override { pages_test::fresh_pages(); }
};

TEST_F(RestorePrompts, GoldenBlock) {
  set_parameter(parameter_slot(PAR_TOOL_CHANGER_TYPE), 2);  // the tool-changer line is always shown
  pallet_restore_needed = -1;
  draw_restore_prompts();
  pages_test::save_region("restore_prompts", 0, 180, 640, 120);
  EXPECT_EQ(pages_test::text_row(13), "  Press F1 or F2 to restore the machine:");
  EXPECT_EQ(pages_test::text_row(15), "  BEFORE MACHINING, THE TOOL CHANGER MUST BE RESTORED");
  EXPECT_EQ(pages_test::text_row(16), "  BEFORE MACHINING, THE PALLET CHANGER MUST BE RESTORED");
  EXPECT_EQ(pages_test::text_row(18), "    F1 - Restore Tool Changer");
  EXPECT_EQ(pages_test::text_row(20), "    F2 - Restore Pallet Changer");
  EXPECT_EQ(pages_test::region_hash(0, 180, 640, 120), 5158185471508575978ull) << "golden hash of the prompt block";
  // A type-7 changer that is not out needs no restore; nor the pallet changer here.
  set_parameter(parameter_slot(PAR_TOOL_CHANGER_TYPE), 7);
  pallet_restore_needed = 0;
  draw_restore_prompts();
  EXPECT_EQ(pages_test::text_row(15), "");
  EXPECT_EQ(pages_test::text_row(16), "");
}

}  // namespace
