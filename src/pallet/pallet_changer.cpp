// The pallet changers' services that are built (MILL, CNC thread): the
// pallet door switch that the door interlocks and the cycle start read. The
// rest of the pallet changers stands in pallet_changer_pending.cpp. Owns
// nothing in battery-backed memory.
#include "pallet/pallet_changer.h"

#include "executive/discrete_io.h"

// Input 24 reads inverted unless INV PAL DOOR SWITCH is set, so with the bit
// clear an input that reads off means the pallet is in place.
int16_t read_pallet_switch_input() {
  const int16_t input = read_input(INPUT_APC_PIN_CLEAR_2);
  return (common_switch_4() & CS4_INV_PAL_DOOR_SWITCH) ? input : int16_t(input == 0 ? 1 : 0);
}
