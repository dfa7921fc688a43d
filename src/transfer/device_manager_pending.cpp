// Stand-in for the device manager's question box until it is built.
#include "transfer/device_manager.h"

#include "emulator/keys.h"

// PENDING: draw the question box and wait for the operator's key; here the
// answer is the key already queued (none counts as no).
int16_t confirm_file_overwrite(const char*, int16_t kind) {
  int16_t key = pop_key();
  if (key >= 'a' && key <= 'z') key = int16_t(key - 32);
  if (kind == 1) return key;
  return key == 'Y' ? 0 : -1;
}
// PENDING: reset the device manager and its lists.
void reset_device_lists() {}
// PENDING: the device selected in the device manager.
int16_t get_device_manager_device() { return 0; }
