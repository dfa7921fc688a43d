// Stand-ins for the device manager's file operations and the SAVE AND LOAD
// popup until they are built: each refuses, so the listing stays as it is.
#include "screen/status_bar.h"
#include "transfer/device_manager.h"

// PENDING: make the typed directory on the device.
int16_t make_directory(int16_t, int16_t) { return -1; }
// PENDING: delete the selected files, or the cursor file, one per step.
int16_t delete_files(int16_t, int16_t) { return -1; }
// PENDING: rename the cursor file to the typed name.
int16_t rename_file(int16_t, int16_t) { return -1; }
// PENDING: make the cursor file the FNC program and show page 33.
void select_fnc_file() {}
// PENDING: end FNC: views closed, program-source bits cleared, active program on memory.
void clear_fnc_file() {}
// PENDING: -1 when the cursor row is the active FNC file.
int16_t is_cursor_on_fnc_file() { return 0; }
