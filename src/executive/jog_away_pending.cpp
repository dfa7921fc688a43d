// Stand-ins for the machine-function mode until its area is built.
#include "executive/jog_away.h"

int32_t jog_away_state;
int32_t jog_away_phase;
// PENDING: the feed hold and the machine-function mode's hold set these.
int16_t feed_hold_flag;
int16_t mf_hold_flag;

// PENDING: save X, Y, Z and their controller states at entry, then jog the axis.
int16_t start_jog_away(int16_t, int16_t) { return 0; }
// PENDING: take out and zero the axis motion words, mark the hold.
void hold_jog_away() {}
// PENDING: compare the operating mode saved at entry.
int16_t jog_away_entered_from(int16_t) { return 0; }
// PENDING: prepare the return of X and Y, then Z, at a reduced rapid rate.
void begin_jog_return_rapid() {}
// PENDING: leave the machine-function mode, restoring a saved rapid override.
void leave_mf_mode() {}
// PENDING: follow the jog selectors in the machine-function mode.
void follow_jog_selectors() {}
// PENDING: JOG AWAY, JOG HOLD or JOG RETURN by jog_away_phase in states 1-3, 0 in the dark half of the blink.
int16_t blink_status_glyph(int16_t) { return -1; }

void reset_jog_away_words() {
  jog_away_state = 0;
  jog_away_phase = 0;
  feed_hold_flag = 0;
  mf_hold_flag = 0;
}
