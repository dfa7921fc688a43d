// Canned drilling cycles as the parser and the modal reset see them: the
// cancel of the active cycle and the cycle words the block checks keep. Runs
// on the CNC thread.
#pragma once
#include <cstdint>

extern int32_t dwell_p;               // the cycle's dwell (P), kept between blocks
extern int16_t cycle_z_distance_mode;  // 90 or 91: the G90/G91 mode kept for the cycle's Z

// The rigid tap of G174 (counter-clockwise) or G184 (clockwise) along the tool axis, J the retract.
void queue_angled_tap(int16_t gcode, int32_t j);
void cancel_canned_cycle();  // group 9 and its kept copy to G80, the dwell cleared

// Puts this area's RAM words back to their values at program start.
void reset_canned_cycle_words();
