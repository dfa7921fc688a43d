// Stand-ins for the pallet changers' parts that come with the pallet pool,
// the I/O panel, the recovery and the pallet schedule pages.
#include "pallet/pallet_changer.h"

// PENDING: the pallet schedule page's first entry.
void reset_pallet_schedule_page() {}
// PENDING: the pallet supervision of the pool and the lift frame.
void supervise_pallets() {}
// PENDING: the type-3 shuttle's home inputs.
int16_t pallet_shuttle_home() { return 1; }
// PENDING: the pallet pool's zero return.
void pallet_pool_zero_return() {}

// PENDING: the pallet recovery of types 3-5 and its page.
void enter_pallet_recovery(int16_t) {}
