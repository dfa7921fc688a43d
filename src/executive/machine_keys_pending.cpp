// Stand-ins for the manual machine-function keys until they are built.
#include "executive/machine_keys.h"

// PENDING: KOPTSTP and KBLKDEL toggle these in MEM, MDI, DNC and EDIT.
int16_t optional_stop_word;
int16_t block_delete_word;

// PENDING: the pallet-rotate parameter.
int16_t pallet_rotate_configured() { return 0; }
// PENDING: rotate the pallet.
void rotate_pallet_action() {}

void reset_machine_key_words() {
  optional_stop_word = 0;
  block_delete_word = 0;
}
