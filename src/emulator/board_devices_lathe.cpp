// The lathe's parts loader on the emulated machine (CNC thread, from the
// lathe's periodic service, once per tick): the loader's background sequence
// takes one step a tick, as its controller would run it; the loader axes U,
// V and W stand at the target the sequence gives them as soon as it gives it
// (moves complete at once, as every move of this machine), each such move a
// line of the motion trace; the gripper rotator is a healthy head that turns
// one half position every few ticks while its motor runs (output 9 one way,
// output 8 the other) and reports its marks on second-bank input 9 (0 on a
// mark) and its home on input 10 (0 at home). The rotator's switches are
// published only on a machine with AUTO PARTS LOADER: elsewhere those inputs
// are the lube switches. With the automatic door fitted and switched on
// (parameter 251, setting 131) the door opens one step every few ticks
// while its opening output 10 is on and closes while output 11 is on, and
// its switch (input 9) reads 1 while it is not closed, so G160's opening
// and the cycle start's close end as on a machine.
#include "emulator/hw_emulation.h"
#include "emulator/board_devices.h"

#include "emulator/tick_count.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_trace.h"
#include "lathe/devices/parts_loader.h"

namespace {

constexpr int16_t rotator_half_positions = 16;  // eight marks a turn
constexpr int16_t ticks_per_half_position = 3;  // slower than a step of the sequence, so each mark is seen
constexpr int16_t door_open_position = 4;       // the door's steps from closed to fully open
constexpr int16_t ticks_per_door_step = 3;

int32_t last_tick;         // tick of the last run
int16_t rotator_at;        // the head in half positions from home: even on a mark
int16_t rotator_ticks;     // ticks since the head's last half position
int16_t last_loader_step;  // the sequence's step at the last run
int16_t door_at;           // the automatic door: 0 closed .. door_open_position fully open
int16_t door_ticks;        // ticks since the door's last step

uint32_t bit(int16_t n) { return 1u << (31 - input_bit_map[n]); }

bool auto_door_fitted() { return par<PAR_A_DOOR_OPEN_ERRTIME>() != 0 && get_setting(SETTING_AUTO_DOOR) == 1; }

void move_door() {
  const int direction =
      (board_output(LOUTPUT_AUTO_DOOR_MOTOR) ? 1 : 0) - (board_output(LOUTPUT_AUTO_DOOR_CLOSE) ? 1 : 0);
  if (direction == 0) {
    door_ticks = 0;
    return;
  }
  if (++door_ticks < ticks_per_door_step) return;
  door_ticks = 0;
  const int16_t next = int16_t(door_at + direction);
  if (next >= 0 && next <= door_open_position) door_at = next;
}

void turn_rotator() {
  const int direction =
      (board_output(LOUTPUT_DEVICE_MOTOR_B) ? 1 : 0) - (board_output(LOUTPUT_DEVICE_MOTOR_A) ? 1 : 0);
  if (direction == 0) {
    rotator_ticks = 0;
    return;
  }
  if (++rotator_ticks < ticks_per_half_position) return;
  rotator_ticks = 0;
  rotator_at = int16_t((rotator_at + direction + rotator_half_positions) % rotator_half_positions);
}

// The switches of the devices fitted: held on and held off per input bank.
void publish_switches(bool loader, bool door) {
  uint32_t on[2] = {0, 0}, off[2] = {0, 0};
  if (loader) {
    ((rotator_at & 1) != 0 ? on : off)[1] |= bit(LINPUT2_WAY_LUBE_ROTATOR_MARK);
    (rotator_at != 0 ? on : off)[1] |= bit(LINPUT2_SS_LUBE_ROTATOR_HOME);
  }
  if (door) (door_at != 0 ? on : off)[0] |= bit(INPUT_DOOR_SAFETY_SWITCH);
  for (int bank = 0; bank < 2; ++bank) {
    mechanism_inputs_on[bank].store(on[bank], std::memory_order_relaxed);
    mechanism_inputs_off[bank].store(off[bank], std::memory_order_relaxed);
  }
}

// A loader axis stands where the sequence sent it.
void follow_loader_axes() {
  for (int16_t axis = AXIS_U; axis <= AXIS_W; ++axis) {
    const int32_t target = axis_target_counts[axis];
    if (axis_position_regs[axis][0].load(std::memory_order_relaxed) == target) continue;
    axis_position_regs[axis][0].store(target, std::memory_order_relaxed);
    axis_position_regs[axis][1].store(target, std::memory_order_relaxed);
    axis_position_regs[axis][2].store(target, std::memory_order_relaxed);
    axis_command_position[axis].store(target, std::memory_order_relaxed);
    write_motion_trace_device_move("LOADER", axis, counts_to_units(target, axis));
  }
}

}  // namespace

void run_loader_board_device() {
  const int32_t now = tick_count.load(std::memory_order_acquire);
  if (now == last_tick) return;
  last_tick = now;
  // A command starts with the loader axes at rest: their targets are where they stand.
  if (last_loader_step == 0 && loader_step != 0)
    for (int16_t axis = AXIS_U; axis <= AXIS_W; ++axis)
      axis_target_counts[axis] = axis_position_regs[axis][0].load(std::memory_order_relaxed);
  run_parts_loader_sequence();
  last_loader_step = loader_step;
  if (loader_step != 0) follow_loader_axes();
  const bool loader = (common_switch_4() & LCS4_AUTO_PARTS_LOADER) != 0;
  const bool door = auto_door_fitted();
  if (loader) turn_rotator();
  if (door) move_door();
  publish_switches(loader, door);
  mechanism_inputs_live.store(loader || door ? 1 : 0, std::memory_order_release);
}
