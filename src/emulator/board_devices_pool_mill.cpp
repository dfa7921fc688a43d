// The pallet pool on the emulated machine (MILL, lift-frame changers with a
// pool; CNC thread, from the pallet changer's device run once per tick). The
// pool's loader is the control's own step machine and touches the control's
// words (the location table, the load order, the exchange lock), so it runs
// here on the CNC thread, a fixed number of passes each tick: a pass every
// 2 ms, the pace of a busy control's pass, so its counts of passes (the run
// delay, settling, the arm's dwells and time-outs) take the same time
// whatever the host's speed. The pool's mechanism is a healthy one: its
// slide and rotation axes stand at a positioning target (move state 14) as
// soon as the loader gives it, each move a line of the motion trace, and the
// lifter arm follows its valve (output 21) at once: up on input 23, down on
// input 24 (published with the changer's switches).
#include "emulator/hw_emulation.h"
#include "emulator/board_devices.h"

#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/units.h"
#include "interpreter/motion_trace.h"
#include "pallet/pallet_changer.h"

namespace {

constexpr int pool_passes_per_tick = 10;  // loader passes per 20 ms tick
constexpr int16_t POOL_OUT_LIFTER_UP = OUTPUT_QV_SHUTTLE;  // 21: the lifter arm's valve

// A positioning of a pool axis ends at its target.
void follow_pool_axis(int16_t axis) {
  if (axis < 0 || axis > 9 || axis_command_word[axis].load(std::memory_order_relaxed) != 14) return;
  const int32_t target = axis_position_regs[axis][2].load(std::memory_order_relaxed);
  const bool moves = axis_position_regs[axis][0].load(std::memory_order_relaxed) != target;
  axis_position_regs[axis][0].store(target, std::memory_order_relaxed);
  axis_position_regs[axis][1].store(target, std::memory_order_relaxed);
  axis_command_word[axis].store(0);
  if (moves) write_motion_trace_device_move("POOL", axis, counts_to_units(target, axis));
}

void follow_pool_axes() {
  follow_pool_axis(pool_slide_axis());
  follow_pool_axis(pool_rotation_axis());
}

}  // namespace

bool pool_lifter_arm_up() { return board_output(POOL_OUT_LIFTER_UP) != 0; }

void run_pool_board_device() {
  if (pallet_pool_present() <= 0) return;
  for (int pass = 0; pass < pool_passes_per_tick; ++pass) {
    follow_pool_axes();
    run_pool_loader();
  }
  follow_pool_axes();
}
