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
