// Stand-ins for the AUTOSV save and reload of the software updater until
// they are built.
#include "emulator/hw_hooks.h"
#include "transfer/software_update.h"

// PENDING: write the AUTOSV set on the source device.
void save_autosave_files(const char*) {}
// PENDING: read the AUTOSV set back, clear the load state, STEP 3 OF 3.
[[noreturn]] void reload_autosave_files() { show_update_complete(); }
