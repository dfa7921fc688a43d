// The LATHE's turret as the emulated motion controller answers it (D20):
// commands 49 and 50 complete at once, without running the controller-side
// device sequences, and a completed change leaves the tool those sequences
// leave at the cutting position without a fault. Hardware-emulation thread:
// it writes only tool_in_spindle; the usage count and the status words the
// sequences also touch are kept by the control as it posts the command
// (post_turret_device_command). turret_selected_tool was written before the
// command was posted (the mailbox's release and acquire order it).
#include "emulator/hw_emulation.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "lathe/devices/turret.h"
#include "executive/controller_registers.h"

void complete_turret_command(int16_t command, int32_t code, int32_t tool) {
  const int16_t stations = number_of_tools();
  if (command == 50 && code == TURRET_SERVO_BASE + TURRET_STEP_FINISH) {
    // Select tool: 0 makes tool 1 current, a station number that tool, anything else changes nothing.
    const int16_t selected = turret_selected_tool;
    if (selected == 0) tool_in_spindle.store(1);
    else if (selected >= 1 && selected <= stations) tool_in_spindle.store(selected);
    return;
  }
  const bool rotation = command == 50 && (code == TURRET_MOTOR_2_BASE + TURRET_STEP_ROTATE ||
                                           code == TURRET_MOTOR_3_BASE + TURRET_STEP_ROTATE);
  const bool off_turret = command == 49 && (code == TURRET_GANG_TOOL || code == TURRET_TOOL_POST);
  if (!rotation && !off_turret) return;
  // The tool of the command (T0303 may come as 303) becomes current; a
  // rotation wraps it into the stations.
  int32_t target = tool >= 100 ? tool / 100 : tool;
  if (rotation) {
    if (target <= 0) target = stations;
    else if (target > stations) target = 1;
  }
  tool_in_spindle.store(int16_t(target));
}

namespace {

uint32_t input_bit(int16_t n) { return 1u << (31 - input_bit_map[n]); }

// Sets the bits of on and clears those of off in one input word, leaving
// the inputs held by a script or test as they are held.
void hold_level(std::atomic<uint32_t>& word, int bank, uint32_t on, uint32_t off) {
  const uint32_t held = held_inputs_on[bank].load(std::memory_order_acquire) |
                        held_inputs_off[bank].load(std::memory_order_acquire);
  if (const uint32_t set = on & ~held) word.fetch_or(set);
  if (const uint32_t clear = off & ~held) word.fetch_and(~clear);
}

}  // namespace

void hold_turret_clamped_inputs() {
  switch (tool_changer_type()) {
    case 0: case 1: case 4:  // servo turret: not unlocked, locked
      hold_level(input_word, 0, input_bit(LINPUT_TURRET_LOCKED), input_bit(LINPUT_TURRET_UNLOCKED));
      break;
    case 2:  // motor turret, bank 1: on a station, clamped
      hold_level(input_word, 0, 0, input_bit(LINPUT_TURRET_LOCKED) | input_bit(LINPUT_TURRET_SLOW_UNCLAMP));
      break;
    case 3:  // motor turret, bank 2: clamped, no station mark under way
      hold_level(input_word, 0, input_bit(LINPUT_TURRET_UNLOCKED), 0);
      hold_level(input_word_2, 1, 0, input_bit(LINPUT2_TURRET_STATION_MARK));
      break;
    default: break;
  }
}

// --- the spindle tap registers ---

namespace {

constexpr int32_t ticks_per_minute = 3000;    // 50 ticks a second
constexpr int32_t healthy_gear_ratio = 100;   // 1.00
constexpr int32_t healthy_speed_scale = 10000;
int64_t spindle_turn_fraction;  // rpm x counts per turn not yet a whole count (in 1/3000 counts)
int32_t spindle_turn_position;  // counts within the turn, 0 .. counts per turn - 1

}  // namespace

void step_spindle_tap_registers(int32_t rpm, uint32_t outputs, bool ticked) {
  spindle_tap_registers_rec& t = spindle_tap_registers;
  for (int s = 0; s < 2; ++s) {
    t.gear_ratio[s].store(healthy_gear_ratio, std::memory_order_relaxed);
    t.speed_scale[s].store(healthy_speed_scale, std::memory_order_relaxed);
  }
  if (!ticked) return;
  const int32_t per_turn = emulated_board_setup.spindle_counts_per_rev.load(std::memory_order_relaxed);
  const int32_t sign = outputs == 1 ? 1 : outputs == 2 ? -1 : 0;
  if (per_turn <= 0 || sign == 0 || rpm <= 0) return;
  spindle_turn_fraction += int64_t(rpm) * per_turn;
  const int32_t moved = int32_t(spindle_turn_fraction / ticks_per_minute);
  spindle_turn_fraction %= ticks_per_minute;
  if (moved == 0) return;
  t.delta_counts[0].fetch_add(sign * moved, std::memory_order_relaxed);
  // The index passes when the turn is completed either way.
  const int64_t next = int64_t(spindle_turn_position) + int64_t(sign) * moved;
  int64_t within = next % per_turn;
  if (within < 0) within += per_turn;
  if (next >= per_turn || next < 0) {
    t.latched_position[0].store(int32_t(within), std::memory_order_relaxed);
    t.index_flag[0].store(1, std::memory_order_relaxed);
  }
  spindle_turn_position = int32_t(within);
}

void take_tap_command(int16_t command, int32_t spindle_counts) {
  if (command == 17 || command == 18 || command == 88 || command == 89)
    spindle_tap_registers.tap_bottom.store(spindle_counts, std::memory_order_relaxed);
}

void reset_spindle_tap_emulation() {
  spindle_turn_fraction = 0;
  spindle_turn_position = 0;
  spindle_tap_registers_rec& t = spindle_tap_registers;
  for (int s = 0; s < 2; ++s) {
    t.delta_counts[s].store(0);
    t.latched_position[s].store(0);
    t.index_flag[s].store(0);
  }
  t.tap_bottom.store(0);
}
