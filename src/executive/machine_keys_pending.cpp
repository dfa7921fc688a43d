// Stand-ins for the manual machine-function keys until they are built.
#include "executive/machine_keys.h"

// PENDING: the pallet-rotate parameter.
int16_t pallet_rotate_configured() { return 0; }
// PENDING: rotate the pallet.
void rotate_pallet_action() {}
