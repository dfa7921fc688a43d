// The software updater as the file-device client and the power-up use it:
// its error counters and the resume of an interrupted update after the
// restart. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t updater_active;  // non-zero while the software updater loads (files are overwritten without asking)

void count_update_write_error();  // one more failed write of the update in progress
void count_update_read_error();   // one more failed read of the update in progress
// Continues an interrupted update after the restart (power-up, right after
// the board detection).
void resume_after_update();

// Waits for the key that names the source device: on boards of version 10
// and above (or type 4) F, H, U or Z, N choose the destination device of the
// transfer record, RESET runs reset_control; the key, KRESET, or 0 for a
// refused key. service non-zero runs the periodic service between tries.
int16_t wait_source_device_key(int16_t service);

// Puts this area's RAM words back to their values at program start.
void reset_software_update_words();
