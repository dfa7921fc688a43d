// Leaving the pallet changer's recovery: the operating mode, the display and
// the rapid override saved when the restore opened are put back (the page
// slowed the rapids down while it was up).
#include "executive/devices/pallet_restore.h"
#include "executive/global_keys.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "interpreter/machine_queries.h"
#include "pallet/pallet_changer.h"

void leave_restore_page() {
  set_operating_mode(restore_saved_mode, MODE_REASON_INTERNAL);
  // The tool-changer restore's display is left for the one it came from.
  change_display(restore_saved_display == DISPLAY_TC_RECOVERY ? int16_t(1) : restore_saved_display);
  if (restore_saved_rapid > 0) {
    rapid_override_pct = restore_saved_rapid;
    apply_feed_override();
    set_rapid_override(rapid_override_pct);
  }
}
