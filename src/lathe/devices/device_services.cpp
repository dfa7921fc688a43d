// The lathe devices' part of RESET: the device sequences that would carry on
// past a RESET are stopped. CNC thread; nothing in battery-backed memory.
#include "lathe/devices/device_services.h"

#include "lathe/devices/auto_door.h"

void reset_lathe_device_state() {
  // The door-closing steps before a cycle start: a close under way stops,
  // and the cycle the operator reset does not start when it would have ended.
  abandon_door_close();
}
