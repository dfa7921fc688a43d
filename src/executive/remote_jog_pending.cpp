// Stand-in for the remote jog handle service until it is built.
#include "executive/remote_jog.h"

// PENDING: the handle's service sets it while the handle has control.
int16_t remote_jog_active;

void reset_remote_jog_words() {
  remote_jog_active = 0;
}
