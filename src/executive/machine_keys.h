// Manual machine-function keys as the global keys use them: the pallet
// rotate key. Runs on the CNC thread.
#pragma once
#include <cstdint>

int16_t pallet_rotate_configured();  // non-zero with the pallet-rotate parameter set
void rotate_pallet_action();         // the rotate-pallet action of KPTROT
