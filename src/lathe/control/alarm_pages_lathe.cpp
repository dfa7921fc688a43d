// The LATHE's hidden command words of the ALARMS page, entered with WRITE:
// the debug display words (while PARAMETER LOCK is off), then in the debug
// display mode the software update, the serial trace switch and the model
// names, whose command clears memory for that model's factory values. A word
// matches only the whole input line. CNC thread.
#include <cstring>

#include "diagnostics/address_map.h"
#include "diagnostics/online_monitor.h"
#include "executive/alarm_pages.h"
#include "executive/input_line.h"
#include "executive/machine_state.h"
#include "executive/power_up.h"
#include "executive/settings_access.h"
#include "screen/lang_texts.h"
#include "screen/graphics_driver.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "transfer/software_update.h"

namespace {

bool line_is(const char* word) { return std::strcmp(input_line, word) == 0; }

// The debug display words; true when one matched.
bool run_debug_display_word() {
  if (line_is("TRAVO")) {
    debug_display_mode = int16_t(debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 0 : DEBUG_DISPLAY_MODE_ON);
    return true;
  }
  if (line_is("TRAVOON")) {
    debug_display_mode = DEBUG_DISPLAY_MODE_ON;
    return true;
  }
  if (line_is("TRAVOOFF")) {
    debug_display_mode = 0;
    return true;
  }
  return false;
}

}  // namespace

void run_alarm_page_command() {
  const bool matched = get_setting(SETTING_PARAMETER_LOCK) == 0 && run_debug_display_word();
  if (!matched && debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
    if (!run_update_or_model_word(line_is("UPDATE")) && line_is("TRACE")) {
      // The serial trace switch of the debug flags.
      debug_variables.debug_flagL6 = debug_variables.debug_flagL6 ? 0 : 1;
    }
  }
  clear_input_line();
}
