// The device manager's question box, as the program operations use it.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

// Shows "OVERWRITE" (kinds 0, 1) or "DEL" (kind 2), the name and "(Yes/No/All)?"
// (kind 1) or "(Y/N)?", and waits for the answer. Kind 1 returns the key ('Y',
// 'N', 'A', KCANCEL or KRESET); other kinds 0 for Y and -1 otherwise.
int16_t confirm_file_overwrite(const char* name, int16_t kind);
// Resets the device manager, its lists and the 5 device file lists and redraws.
void reset_device_lists();
// The device selected in the device manager.
int16_t get_device_manager_device();
