// The pallet changers' common services (MILL, CNC thread): the pallet door
// switch that the door interlocks and the cycle start read, and the pallet
// fault's alert cycle. Owns nothing in battery-backed memory.
#include "pallet/pallet_changer.h"

#include "emulator/hw_hooks.h"
#include "executive/discrete_io.h"
#include "executive/main_loop.h"

// Input 24 reads inverted unless INV PAL DOOR SWITCH is set, so with the bit
// clear an input that reads off means the pallet is in place.
int16_t read_pallet_switch_input() {
  const int16_t input = read_input(INPUT_APC_PIN_CLEAR_2);
  return (common_switch_4() & CS4_INV_PAL_DOOR_SWITCH) ? input : int16_t(input == 0 ? 1 : 0);
}

namespace {
int16_t fault_cycle_count;  // calls into the current half of the alert cycle
}

// Repeated calls blink the alert: the code, the lamp and the outputs on for
// 375 calls, then the code negated, the lamp and the outputs off for 125.
void signal_pallet_fault(int16_t code, int16_t output_a, int16_t lamp, int16_t output_b) {
  auto outputs = [&](int16_t on) {
    if (output_a != 0) write_output_relay_hw(output_a, on);
    if (output_b != 0) write_output_relay_hw(output_b, on);
  };
  if (code == 0) {
    fault_cycle_count = 0;
    pallet_fault_code = 0;
    busy_lamp_state = 0;
    outputs(0);
    return;
  }
  const bool on = fault_cycle_count < 375;
  pallet_fault_code = on ? code : int16_t(-code);
  busy_lamp_state = on ? lamp : int16_t(0);
  outputs(on ? 1 : 0);
  if (++fault_cycle_count >= 500) fault_cycle_count = 0;
}

void reset_pallet_fault_words() {
  fault_cycle_count = 0;
}
