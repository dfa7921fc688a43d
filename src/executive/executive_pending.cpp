// Stand-in for the feed-hold word until the feed hold is built.
#include "executive/executive_services.h"

// PENDING: the feed hold sets it while the program is held.
int16_t feed_hold_flag;

void reset_executive_service_words() {
  feed_hold_flag = 0;
}
