// Stand-ins for the software updater until it is built.
#include "transfer/serial_transfer.h"

int16_t updater_step;

// PENDING: prepare the software update.
void request_software_update() {}
// PENDING: the update screen's step.
void run_updater_step(int16_t) {}
// PENDING: clear the file server's transfer word.
void clear_file_transfer_word() {}
// PENDING: whether the updater runs.
int16_t updater_running() { return 0; }
// PENDING: leave the updater mode.
void end_updater_mode() {}
// PENDING: reset the updater state.
void reset_updater_state() {}

void reset_serial_transfer_words() {
  updater_step = 0;
}
