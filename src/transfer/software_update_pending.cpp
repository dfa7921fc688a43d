// Stand-ins for the software updater until it is built.
#include "transfer/software_update.h"

#include "emulator/hw_hooks.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "emulator/keys.h"
#include "executive/periodic_service.h"
#include "executive/reset.h"
#include "screen/window_widget.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"

int16_t updater_active;
int16_t update_write_errors;
int16_t update_read_errors;
window_rec updater_window;

// PENDING: wait at most 5000 ticks for a key.
int16_t wait_key_timeout() { return 0; }
// PENDING: the STEP 3 OF 3 screen.
[[noreturn]] void show_update_complete() {
  for (;;) wait_pause_hw();
}

// PENDING: count a failed write in the updater's error counts.
void count_update_write_error() {}
// PENDING: count a failed read in the updater's error counts.
void count_update_read_error() {}
// PENDING: by the active image's load state run the automatic initialisation
// (1, 3) or the reload of the saved data files (2).
void resume_after_update() {}

// PENDING: the updater's source device selection in full (the status texts,
// the USB and network-share mount commands with their 250-tick waits, the
// online monitor between tries). Until then the key is taken and the device
// chosen without them.
int16_t wait_source_device_key(int16_t service) {
  int16_t key;
  while ((key = pop_key()) == 0) {
    if (service) run_periodic_service();
    wait_pause_hw();
  }
  if (file_board_version_major <= 9 && file_board_type != 4) return key;
  int16_t device = 0;
  switch (key) {
    case 'F': device = DEVICE_FLOPPY; break;
    case 'H': device = DEVICE_HARD_DRIVE; break;
    case 'U':
    case 'Z': device = DEVICE_USB; break;
    case 'N': device = DEVICE_NET_SHARE; break;
    case KRESET:
      current_key = KRESET;
      reset_control();
      return KRESET;
    default: return 0;
  }
  file_transfer_state.destination_device = uint8_t(device);
  file_transfer_state.destination_directory[0] = 0;
  file_transfer_state.work_directory[0] = 0;
  return key;
}

void reset_software_update_words() {
  updater_active = 0;
  update_write_errors = 0;
  update_read_errors = 0;
}
