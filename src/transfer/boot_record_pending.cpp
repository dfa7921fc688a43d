// Stand-ins for the boot-info record services until the updater is built.
#include "transfer/boot_record.h"

// PENDING: the resume word of the boot-info record.
int16_t boot_info_says_resume() { return 0; }
// PENDING: check the boot-info record.
void check_boot_info_record() {}
// PENDING: the program memory end from the boot record.
void renew_memory_end_from_boot_info() {}
