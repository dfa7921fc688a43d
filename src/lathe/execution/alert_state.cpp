// The lathe's operator alert in the periodic service: the keypad signal and
// the end of the operator wait (the common beep service), then the turret's
// status step, which keeps the program held while the tool post waits for the
// operator. CNC thread.
#include "interpreter/machine_queries.h"
#include "lathe/devices/turret_sequences.h"
#include "lathe/execution/machine_state_functions.h"

void service_alert_state() {
  service_beep_request();
  hold_for_tool_install(2);
}
