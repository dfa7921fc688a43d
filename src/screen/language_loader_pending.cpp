// Stand-in for the boot-up language screen until it is built.
#include "screen/language_loader.h"

// PENDING: ask for the device, list and load the language files into flash
// and restart the control. Until then the control goes on without a language
// (every text reads empty).
void run_language_boot_screen() {}
