// Stand-ins for the status beacon until it is built.
#include "executive/devices/beacon.h"

// PENDING: drive the beacon lamps from the event.
void set_beacon_state(int16_t) {}
// PENDING: clear the beacon words at start-up.
void reset_beacon() {}
// PENDING: the beacon state word that set_beacon_state keeps.
int16_t beacon_state;

void reset_beacon_words() {
  beacon_state = 0;
}
