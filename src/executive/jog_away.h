// Machine-function mode: while a program is held the operator may jog X, Y
// and Z away and let the control bring them back before the program goes
// on. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int32_t jog_away_state;  // 0 off; 1 jogging away; 2, 3 returning; 4 back in position
extern int32_t jog_away_phase;  // 2 while a jog of the mode runs, 1 while held, 0 return prepared
extern int16_t feed_hold_flag;  // non-zero while feed hold is on
extern int16_t mf_hold_flag;    // non-zero while the machine-function mode holds

// The mode's jog entry: code 9 from the jog keys; -1 when the jog stays on (jog_lock), else 0.
int16_t start_jog_away(int16_t letter, int16_t code);
// The HOLD key's entry: stops and saves the jog.
void hold_jog_away();
// -1 when the mode was entered from that operating mode, else 0.
int16_t jog_away_entered_from(int16_t mode);
// Prepares the return (the MEM and MDI keys end the mode this way).
void begin_jog_return_rapid();
void leave_mf_mode();                  // RESET: the machine-function mode words cleared
void follow_jog_selectors();           // supervision: the machine-function mode follows the jog selectors
// Kind 1: the status-bar glyph of the mode (0 in the dark blink phase); kind 2: the blinking rapid glyph; -1 none.
int16_t blink_status_glyph(int16_t kind);

// Puts this area's RAM words back to their values at program start.
void reset_jog_away_words();
