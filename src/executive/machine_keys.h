// Manual machine-function keys as the global keys and the status bar use
// them: the OPTION STOP and BLOCK DELETE switches and the pallet rotate key. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t optional_stop_word;  // -1 while OPTION STOP is on
extern int16_t block_delete_word;   // -1 while BLOCK DELETE is on

int16_t pallet_rotate_configured();  // non-zero with the pallet-rotate parameter set
void rotate_pallet_action();         // the rotate-pallet action of KPTROT

// Puts this area's RAM words back to their values at program start.
void reset_machine_key_words();
