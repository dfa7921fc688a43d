// Stand-in for the boot-info record until the updater is built.
#include "transfer/boot_info.h"

// PENDING: read the update state from the boot-info record.
int16_t get_update_load_state() { return 0; }
