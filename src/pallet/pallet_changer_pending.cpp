// Stand-ins for the pallet changers' parts that come with the pallet pool,
// the I/O panel and the recovery page.
#include "pallet/pallet_changer.h"

// PENDING: the pallet supervision of the pool and the lift frame.
void supervise_pallets() {}
// PENDING: the type-3 shuttle's home inputs.
int16_t pallet_shuttle_home() { return 1; }
// PENDING: the pallet pool's zero return.
void pallet_pool_zero_return() {}

// PENDING: the pallet recovery of types 3-5 and its page.
void enter_pallet_recovery(int16_t) {}
