// Stand-in for the language boot-up screen until the language loader is built.
#include "screen/language_boot.h"

// PENDING: the boot-up screen's state word, driven by run_language_boot_screen.
int16_t loader_screen_state;
int16_t get_loader_screen_state() { return loader_screen_state; }
void set_loader_screen_state(int16_t state) { loader_screen_state = state; }

// PENDING: read the boot device code byte; codes 7-9 first post a request to
// the file-device mailbox.
int16_t get_boot_device_code() { return 0; }

void reset_language_boot_words() {
  loader_screen_state = 0;
}
