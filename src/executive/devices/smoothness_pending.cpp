// Stand-ins for smoothness and corner rounding until they are built.
#include "executive/devices/smoothness.h"

int16_t smoothness_word;
// PENDING: set by the program's smoothness command, cleared at its end.
int16_t program_smoothness_active;

// PENDING: the smoothness level in force.
int16_t get_smoothness() { return 1; }
// PENDING: send smoothness and corner rounding to the controller.
void set_smoothness(int16_t, int16_t) {}
// PENDING: clear the smoothness state words.
void reset_smoothness_state() {}

void reset_smoothness_words() {
  smoothness_word = 0;
  program_smoothness_active = 0;
}
