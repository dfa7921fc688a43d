// Stand-ins for the pallet changers' parts that come with the pallet schedule pages.
#include "pallet/pallet_changer.h"

// PENDING: the pallet schedule page's first entry.
void reset_pallet_schedule_page() {}
