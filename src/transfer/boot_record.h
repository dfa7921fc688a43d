// The boot-info record as start-up and the program memory end read it. CNC thread.
#pragma once
#include <cstdint>

int16_t boot_info_says_resume();       // non-zero when the boot record's resume word is 1
void check_boot_info_record();         // start-up check of the boot-info record
void renew_memory_end_from_boot_info();  // after an update: the program memory end from the record
