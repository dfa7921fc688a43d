// The device manager as the transfers and the program operations use it: its
// question box, its device and directory check, and the reset of its lists.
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
// Asks the file server for the first entry of the current device and
// directory (a find-first request); its result tells whether they answer.
int16_t check_device_directory();

// Puts the question box's RAM words back to their values at program start.
void reset_device_question_words();
