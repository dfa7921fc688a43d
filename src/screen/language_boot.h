// The language boot-up screen and the language file services: the screen
// that asks for a device and loads a language file when no language is
// present. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t loader_screen_state;  // 0 no loader screen; 1 requested; 2 waiting; 3 device chosen; 4 files listed

int16_t get_loader_screen_state();
void set_loader_screen_state(int16_t state);
// The boot device code byte (codes 7-9 first ask the file-device mailbox).
int16_t get_boot_device_code();

// Puts this area's RAM words back to their values at program start.
void reset_language_boot_words();
