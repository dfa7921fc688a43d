// Stand-ins for the device manager's file operations and the SAVE AND LOAD
// popup until they are built: each refuses, so the listing stays as it is.
#include "screen/status_bar.h"
#include "transfer/device_manager.h"

// PENDING: copy the selection or the cursor file between memory and the devices.
int16_t copy_files(int16_t, int16_t) { return -1; }
// PENDING: run copy_files into the COPY TO dialog's chosen destination.
int16_t copy_to_destination(int16_t, int16_t) { return -1; }
// PENDING: open the COPY TO popup (device level).
void open_copy_to_dialog() {}
// PENDING: open the SAVE AND LOAD popup of the device tables.
void open_save_and_load_popup() {}
