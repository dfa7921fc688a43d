// The pallet pool on the emulated machine: a lift-frame changer with a pool
// is carried out here like one without, the pool's slide and rotation
// axes end a positioning at its target once a tick has passed, and the
// lifter arm's switches follow its valve.
#include <gtest/gtest.h>

#include "emulator/board_devices.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "pallet/pallet_changer.h"

namespace {

// Sets up a type 4 changer with a six-pallet pool through machine parameters, then advances the
// tick and calls run_pallet_board_device directly. The results are read from the axis registers
// and from the on and off masks that the mechanism presents as its switches. Parameters, registers
// and masks are global, so the fixture resets what it touched.
constexpr int16_t slide = 6, rotation = 7;  // U and V

struct PoolBoardDevices : ::testing::Test {
  void SetUp() override {
    set_parameter_by_number(PAR_PALLET_CHANGER_TYPE, 4);
    set_parameter_by_number(PAR_PAL_POOL_PALLETS, 6);
    set_parameter_by_number(PAR_POOL_SLIDE_AXIS, slide);
    set_parameter_by_number(PAR_POOL_ROTATION_AXIS, rotation);
    for (int16_t a : {slide, rotation}) {
      axis_command_word[a].store(0);
      for (auto& r : axis_position_regs[a]) r.store(0);
    }
  }
  void TearDown() override {
    for (int16_t n : {PAR_PALLET_CHANGER_TYPE, PAR_PAL_POOL_PALLETS, PAR_POOL_SLIDE_AXIS, PAR_POOL_ROTATION_AXIS})
      set_parameter_by_number(n, 0);
    write_output_relay_hw(OUTPUT_QV_SHUTTLE, 0);
    // Runs after the parameters are zeroed and before the masks are cleared, so anything this last
    // tick writes is wiped as well.
    run_pallet_board_device_tick();
    board_pallet_type.store(0);
    mechanism_inputs_live.store(0);
    for (int bank = 0; bank < 2; ++bank) {
      mechanism_inputs_on[bank].store(0);
      mechanism_inputs_off[bank].store(0);
    }
  }
  static void run_pallet_board_device_tick() {
    // The tick count moves first, because a positioning ends only once a tick has passed.
    tick_count.store(tick_count.load() + 1);
    run_pallet_board_device();
  }
  // Mapped positions count from the top of the word: position 0 is bit 31.
  static uint32_t bit(int16_t n) { return 1u << (31 - input_bit_map[n]); }
};

TEST_F(PoolBoardDevices, ChangerWithAPoolIsCarriedOutHere) {
  run_pallet_board_device_tick();
  EXPECT_EQ(board_pallet_type.load(), 4);
  EXPECT_EQ(mechanism_inputs_live.load(), 1);
}

TEST_F(PoolBoardDevices, PoolAxisPositioningEndsAtItsTarget) {
  struct row { int16_t axis; int32_t target; };
  for (const row& r : {row{slide, -270000}, row{rotation, 90000}}) {
    // The target goes in before the command word that starts the move. One tick then brings
    // registers 0 and 1 to the target, whatever the distance or sign, and clears the command.
    axis_position_regs[r.axis][2].store(r.target);
    axis_command_word[r.axis].store(14);
    run_pallet_board_device_tick();
    EXPECT_EQ(axis_position_regs[r.axis][0].load(), r.target) << r.axis;
    EXPECT_EQ(axis_position_regs[r.axis][1].load(), r.target) << r.axis;
    EXPECT_EQ(axis_command_word[r.axis].load(), 0) << r.axis;
  }
}

TEST_F(PoolBoardDevices, LifterSwitchesFollowTheValve) {
  struct row { int16_t valve; int16_t up_input_on; };
  // Each switch must appear in exactly one mask. With the valve on, the up switch is in the on
  // mask and the down switch in the off mask; turning it off swaps them.
  for (const row& r : {row{1, 1}, row{0, 0}}) {
    write_output_relay_hw(OUTPUT_QV_SHUTTLE, r.valve);
    run_pallet_board_device_tick();
    const uint32_t on = mechanism_inputs_on[0].load(), off = mechanism_inputs_off[0].load();
    EXPECT_EQ((on & bit(INPUT_APC_PIN_CLEAR_1)) != 0, r.up_input_on == 1) << r.valve;   // 23: up
    EXPECT_EQ((off & bit(INPUT_APC_PIN_CLEAR_1)) != 0, r.up_input_on == 0) << r.valve;
    EXPECT_EQ((on & bit(INPUT_APC_PIN_CLEAR_2)) != 0, r.up_input_on == 0) << r.valve;   // 24: down
    EXPECT_EQ((off & bit(INPUT_APC_PIN_CLEAR_2)) != 0, r.up_input_on == 1) << r.valve;
  }
}

}  // namespace
