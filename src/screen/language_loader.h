// Language loading while the control runs: the boot-up language screen that
// loads language files from a file device when no language can be
// registered, and the language file services it shares. Runs on the CNC thread.
#pragma once

// Runs the boot-up language screen; it ends by restarting the control and
// never returns to its caller.
void run_language_boot_screen();
