// Stand-ins for the machine-function mode until its area is built.
#include "executive/jog_away.h"

int32_t jog_away_state;
int32_t jog_away_phase;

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
